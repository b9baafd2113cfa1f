#!/usr/bin/env bash
# remote-journey.sh SOURCE BUILD [PLATES]: Tavik under remote control, linked to pelix and the
# simulated instrument on a fast clock, driven as a plate handler's host drives it:
#
# 1. PLATES times (default 20): a plate is defined, the client waits for the define's notice and
#    runs a task at once. The define's answer carries no notice of the step before it, the run is
#    never refused, and each step's finished pulse comes.
# 2. The injection is started and, while it asks "Select a Plate", Tavik gets SIGTERM: it ends
#    with status 0, no crash, no sanitizer report.
# 3. What the program wrote on standard error: no accelerator the toolkit cannot read. And the
#    installation it ran from holds the help book.
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
plates=${3:-20}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/cmake/lsan.supp:print_suppressions=0}

# The root's sockets need a short path.
work=$(mktemp -d /tmp/corvex-journey.XXXXXX)
pids=()
xvfb_pid=
finish() {
  for pid in "${pids[@]}" $xvfb_pid; do
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  if [ -n "${KEEP_JOURNEY:-}" ]; then
    echo "remote-journey: kept $work" >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
fail() {
  echo "remote-journey: $*" >&2
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }
  done
  exit 1
}
# until_ready SECONDS PID COMMAND...: COMMAND succeeds while PID lives, within SECONDS.
until_ready() {
  local end=$((SECONDS + $1)) pid=$2
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
      return 1
    fi
    sleep 0.1
  done
}

export CORVEX_ROOT=$work/root
# The clock fifty times faster, as the simulated runs have it: faster still, the instrument's
# acknowledgements time out on a busy machine. A prerun of one minute then takes about a second.
export CORVEX_TIME_SCALE=0.02
"$src/scripts/install-root" "$build" "$CORVEX_ROOT" "$work/record" "$work/calls" 1 >"$work/setup.log" 2>&1 ||
  fail "install-root failed"
sed -i 's/^PRERUN TIME\t.*/PRERUN TIME\t1/' "$CORVEX_ROOT/install/ic/Templates/Sequencing.ICP"
# Help Topics opens the help book from the instrument-control folder.
[ -s "$CORVEX_ROOT/install/ic/tavik.htb" ] || fail "install-root laid no help book in the instrument-control folder"
"$build/sim/instrument/escsim" --boot --fifo 4096 --truth "$work/truth" >"$work/escsim.log" 2>&1 &
pids+=("$!")
escsim_ready() { grep -qs 'Scsi0: target' "$work/escsim.log"; }
until_ready 120 "${pids[-1]}" escsim_ready || fail "the instrument did not start"
"$build/Pelix/pelix" >"$work/pelix.log" 2>&1 &
pids+=("$!")
identified() {
  "$build/tools/regwalk/regwalk" HKEY_LOCAL_MACHINE 'SOFTWARE\Vantorel\Corvex' 2>/dev/null | grep -q 'InstrumentID=.'
}
until_ready 120 "${pids[-1]}" identified || fail "pelix did not find the instrument"
# shellcheck source=cmake/xvfb.sh disable=SC1091
. "$src/cmake/xvfb.sh"
xvfb_start || fail "no X server"
export DISPLAY=":${xvfb_display:?}"
"$build/runcontrol/tavik/tavik" /A >"$work/tavik.log" 2>&1 &
tavik=$!
pids+=("$tavik")
R=$build/sim/remote/remoteclient
listed() { "$R" list >/dev/null 2>&1; }
until_ready 120 "$tavik" listed || fail "Tavik did not come under remote control"

# await_notice PLATE: the define's own notice, success or failure.
await_notice() {
  local said end=$((SECONDS + 60))
  while :; do
    said=$("$R" notices 2>&1)
    printf '%s' "$said" >>"$work/remote.log"
    case "$said" in
    *"notice: command successful"*) return 0 ;;
    *notice:*) fail "plate $1: $said" ;;
    esac
    if ! kill -0 "$tavik" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
      fail "plate $1: no notice"
    fi
    sleep 0.05
  done
}

# 1. Define, then run at once, plate after plate.
task="Prerun Only"
for i in $(seq "$plates"); do
  answer=$("$R" define "J$i" 2>&1) || fail "define J$i refused: $answer"
  case "$answer" in
  *notice*) fail "define J$i answered with an earlier command's notice: $answer" ;;
  esac
  await_notice "J$i"
  # A finished pulse reaches only a waiter already waiting.
  "$R" --wait-finished "$task" --timeout 60 >>"$work/remote.log" 2>&1 &
  waiter=$!
  answer=$("$R" run "$task" 2>&1) || fail "run after define J$i refused: $answer"
  wait "$waiter" || fail "\"$task\" of plate J$i did not finish"
done
echo "remote-journey: $plates plates defined and run at once, none refused"

# 2. The injection's "Select a Plate", then SIGTERM.
"$R" define JEND >>"$work/remote.log" 2>&1 || fail "define JEND refused"
await_notice JEND
"$R" run "Inject Samples and Run" >>"$work/remote.log" 2>&1 || fail "the injection was refused"
timeout 60 xdotool search --sync --onlyvisible --name '^Select a Plate$' >/dev/null 2>&1 ||
  fail "no \"Select a Plate\""
kill -TERM "$tavik"
status=0
wait "$tavik" || status=$?
[ "$status" -eq 0 ] || fail "Tavik ended with status $status on SIGTERM while \"Select a Plate\" was open"
if grep -E 'AddressSanitizer|runtime error|LeakSanitizer' "$work/tavik.log" >&2; then
  fail "Tavik's end was not clean"
fi
echo "remote-journey: SIGTERM with \"Select a Plate\" open ended Tavik with 0"

# 3. Its standard error.
if grep -E "Unrecognized accel key" "$work/tavik.log" >&2; then
  fail "Tavik wrote an accelerator the toolkit cannot read"
fi

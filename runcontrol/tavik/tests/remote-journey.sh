#!/usr/bin/env bash
# remote-journey.sh SOURCE BUILD [PLATES]: Tavik under remote control, linked to pelix and the
# simulated instrument on a fast clock, driven as a plate handler's host drives it:
#
# 1. PLATES times (default 20): a plate is defined, the client waits for the define's notice and
#    runs a task at once. The define's answer carries no notice of the step before it, the run is
#    never refused, and each step's finished pulse comes.
# 2. pelix is killed (-9) while an injection records its sample files: the client's wait for the
#    task ends with the fatal notice "Pelix is not running.", the activity log has that row, the
#    restarted pelix finishes the run's files (each reads cleanly as a whole sample file), and the
#    next plate runs.
# 3. The instrument is killed (-9) while an injection records: the client is asked to intervene and
#    answers Abort, the step ends, the run's files are finished, pelix says the instrument went once
#    however long it stays away, and once the instrument is started again the next plate runs.
# 4. The injection is started and, while it asks "Select a Plate", Tavik gets SIGTERM: it ends
#    with status 0, no crash, no sanitizer report.
# 5. What the program wrote on standard error: no accelerator the toolkit cannot read. And the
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
# An injection records for half an hour of the clock (36 s) unless a fault ends it first.
"$src/scripts/install-root" "$build" "$CORVEX_ROOT" "$work/record" "$work/calls" 30 >"$work/setup.log" 2>&1 ||
  fail "install-root failed"
sed -i 's/^PRERUN TIME\t.*/PRERUN TIME\t1/' "$CORVEX_ROOT/install/ic/Templates/Sequencing.ICP"
# Help Topics opens the help book from the instrument-control folder.
[ -s "$CORVEX_ROOT/install/ic/tavik.htb" ] || fail "install-root laid no help book in the instrument-control folder"
# start_escsim, start_pelix: each started anew after it was killed, its log going on.
start_escsim() {
  "$build/sim/instrument/escsim" --boot --fifo 4096 --truth "$work/truth" >>"$work/escsim.log" 2>&1 &
  escsim=$!
  pids+=("$escsim")
}
start_pelix() {
  "$build/Pelix/pelix" >>"$work/pelix.log" 2>&1 &
  pelix=$!
  pids+=("$pelix")
}
start_escsim
escsim_ready() { grep -qs 'Scsi0: target' "$work/escsim.log"; }
until_ready 120 "$escsim" escsim_ready || fail "the instrument did not start"
start_pelix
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

ds=$CORVEX_ROOT/install/DataSystem
terminator=$(awk -F '\t' '$1 == "PLATE ID TERMINATOR" { sub(/\r$/, "", $2); print $2 }' "$ds/Corvex.ini")
inject="Inject Samples and Run"
# start_injection PLATE [LOG]: the plate defined, the injection run, its "Select a Plate" given the
# plate's ID as a plate handler's scanner enters it. With LOG a client waits for the task's end
# (process $waiter, its output in LOG); it starts after the define's notice, which it would take.
# A sample per well, named after its well, in well-index order (H12, G12, ..., A12, H11, ..., A01).
names=()
for col in 12 11 10 09 08 07 06 05 04 03 02 01; do
  for row in H G F E D C B A; do
    names+=("$row$col")
  done
done
start_injection() {
  "$R" define "$1" "${names[@]}" >>"$work/remote.log" 2>&1 || fail "define $1 refused"
  await_notice "$1"
  if [ $# -gt 1 ]; then
    "$R" --wait-finished "$inject" --timeout 60 >"$2" 2>&1 &
    waiter=$!
  fi
  "$R" run "$inject" >>"$work/remote.log" 2>&1 || fail "the injection of $1 was refused"
  local dialog
  dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Select a Plate$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] || fail "no \"Select a Plate\" for $1"
  # The dialog takes keys once it has taken the focus in: a key sent at once may be lost.
  xdotool windowfocus --sync "$dialog" sleep 0.5 type --delay 20 "$1$terminator" 2>/dev/null ||
    fail "typing the ID of $1"
  selected() { ! xdotool search --onlyvisible --name '^Select a Plate$' >/dev/null 2>&1; }
  until_ready 60 "$tavik" selected || fail "\"Select a Plate\" did not take $1"
}
# recording PLATE: the run of PLATE has sample files with scan lines (20 bytes each) in them.
recording() {
  local file
  for file in "$work/record/$1"Run*/H12.rsd; do
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge 400 ] && return 0
  done
  return 1
}
# pausing PLATE: the run of PLATE records and its step waits on pelix's pause of the run (the last
# command Tavik sent).
pausing() {
  recording "$1" && tr -d '\r' <"$CORVEX_ROOT/install/ic/LogFiles/tavikscl.log" | grep -v '^$' | tail -n 1 | grep -q '^pause '
}
# whole_files PLATE: every sample file of the run reads as a whole file with the independent reader.
whole_files() {
  local folder said
  folder=$(compgen -G "$work/record/$1Run*" | head -n 1)
  said=$(python3 "$src/Pelix/tests/tools/sample_lines.py" "$folder")
  case "$said" in
  "files 96, bad 0, line counts: "[1-9]*) ;;
  *) fail "the sample files of $1: $said" ;;
  esac
}
history_has() { tr -d '\r' <"$ds/Tavik.ini" | grep -qF -- "$1"; }
# next_plate PLATE: a plate runs a task to its end on what was started again. Until Tavik has
# heard from the new pelix its answer to a run is "Pelix is not running.", and a plate handler
# tries again.
next_plate() {
  "$R" define "$1" >>"$work/remote.log" 2>&1 || fail "define $1 refused"
  await_notice "$1"
  local waiter said end=$((SECONDS + 60))
  while :; do
    "$R" --wait-finished "$task" --timeout 60 >"$work/next.log" 2>&1 &
    waiter=$!
    "$R" run "$task" >>"$work/remote.log" 2>&1 || fail "the run of $1 was refused"
    wait "$waiter" && return 0
    said=$(cat "$work/next.log")
    cat "$work/next.log" >>"$work/remote.log"
    case "$said" in
    *"fatal error: Pelix is not running."*)
      [ "$SECONDS" -lt "$end" ] || fail "$1: Tavik never saw pelix again"
      sleep 0.1
      ;;
    *) fail "\"$task\" of plate $1 did not finish: $said" ;;
    esac
  done
}

# 2. pelix killed while the run records.
start_injection K1 "$work/lost-pelix.log"
until_ready 60 "$tavik" pausing K1 || fail "K1 recorded nothing"
kill -KILL "$pelix"
wait "$pelix" 2>/dev/null
status=0
wait "$waiter" || status=$?
[ "$status" -ne 0 ] || fail "the wait for K1's injection ended as if it had finished"
grep -qF 'ended by a fatal error: Pelix is not running.' "$work/lost-pelix.log" ||
  fail "the wait for K1's injection: $(cat "$work/lost-pelix.log")"
history_has '|Pelix is not running.|' || fail "no activity row \"Pelix is not running.\""
start_pelix
recovered() { grep -qs 'Recovered run ' "$work/pelix.log"; }
until_ready 60 "$pelix" recovered || fail "the restarted pelix recovered no run"
whole_files K1
next_plate K2
echo "remote-journey: pelix killed mid-run: the run ended, its files whole, the next plate ran"

# 3. The instrument killed while the run records.
start_injection E1
until_ready 60 "$tavik" pausing E1 || fail "E1 recorded nothing"
kill -KILL "$escsim"
wait "$escsim" 2>/dev/null
# The step's next word from pelix is an instrument error, which the client is to answer.
said=
end=$((SECONDS + 60))
until case "$said" in *"notice: user intervention"*) true ;; *) false ;; esac do
  if [ "$SECONDS" -ge "$end" ] || ! kill -0 "$tavik" 2>/dev/null; then
    fail "E1: no instrument error: $said"
  fi
  sleep 0.05
  said=$("$R" notices 2>&1)
  printf '%s' "$said" >>"$work/remote.log"
done
down_lines=$(wc -l <"$work/pelix.log")
"$R" abort >>"$work/remote.log" 2>&1 || fail "Abort of E1's error refused"
# The run's files get their closing header once pelix has closed the data set.
end=$((SECONDS + 60))
until said=$(python3 "$src/Pelix/tests/tools/sample_lines.py" "$(compgen -G "$work/record/E1Run*" | head -n 1)") &&
  case "$said" in "files 96, bad 0, line counts: "[1-9]*) true ;; *) false ;; esac do
  [ "$SECONDS" -lt "$end" ] || fail "the sample files of E1: $said"
  sleep 0.1
done
went=$(grep -c 'Get ESC down msg.' "$work/pelix.log")
[ "$went" -eq 1 ] || fail "pelix said the instrument went $went times"
grown=$(($(wc -l <"$work/pelix.log") - down_lines))
[ "$grown" -le 10 ] || fail "pelix's log grew by $grown lines while the instrument was away: $(tail -n 20 "$work/pelix.log")"
start_escsim
back() { [ "$(grep -c 'Scsi0: target' "$work/escsim.log")" -ge 2 ]; }
until_ready 60 "$escsim" back || fail "the instrument did not start again"
next_plate E2
echo "remote-journey: the instrument killed mid-run: the step aborted, its files whole, pelix said so once, the next plate ran on the instrument started again"

# 4. The injection's "Select a Plate", then SIGTERM.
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

# 5. Its standard error.
if grep -E "Unrecognized accel key" "$work/tavik.log" >&2; then
  fail "Tavik wrote an accelerator the toolkit cannot read"
fi

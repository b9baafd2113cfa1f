#!/usr/bin/env bash
# window-starts.sh BUILD STARTS: starts every window program STARTS times in a row on one X server,
# each start ended by SIGTERM once its window is on the screen, and fails on any start that did not
# come up or did not end as asked (a trap, a crash, "did not start"), or that wrote a toolkit
# error, critical or warning line: each is a misuse of the toolkit in our code.
#
# The server resets when its last client leaves, as xvfb-run's does: each start follows the previous
# program's exit, when the server is resetting and refuses clients for a moment, which a program
# must wait out (docs/platform-ui.md). Each program gets a root folder of its own, so a
# single-instance lock or a setting of another test cannot refuse it.
set -euo pipefail
build=$1
starts=$2
work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  [ -z "$server" ] || wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ready="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$ready" >/dev/null 2>&1 </dev/null &
server=$!
for _ in $(seq 1 400); do
  grep -q '^[0-9][0-9]*$' "$ready" && break
  sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$ready" || {
  echo "window-starts: the X server did not start" >&2
  exit 2
}
export DISPLAY=":$(head -1 "$ready")"

failed=0
for program in runcontrol/tavik/tavik imaging/blotara/blotara tools/morvel/morvel tools/tagedit/tagedit \
  tools/imgconv/imgconv; do
  name=$(basename "$program")
  export CORVEX_ROOT="$work/root-$name"
  mkdir -p "$CORVEX_ROOT"
  up=0
  for i in $(seq 1 "$starts"); do
    err="$work/$name.$i.err"
    "$build/$program" >/dev/null 2>"$err" &
    pid=$!
    # Up: a window of the process is on the screen (asked every tenth of a second, for 30 s at most).
    for _ in $(seq 1 300); do
      if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
        up=$((up + 1))
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    # SIGTERM ends a program (143) or asks it to close (0).
    if { [ "$status" -ne 143 ] && [ "$status" -ne 0 ]; } ||
      grep -q -E 'did not start|needs a display|-(ERROR|CRITICAL|WARNING) \*\*|invalid cast' "$err"; then
      echo "window-starts: $name, start $i of $starts, ended with status $status:" >&2
      head -5 "$err" >&2
      failed=$((failed + 1))
    fi
  done
  echo "window-starts: $name came up $up times in $starts starts"
  [ "$up" -eq "$starts" ] || failed=$((failed + 1))
done
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# window-odd-files.sh BUILD: starts each window program that opens a FILE argument once, with a FIFO
# that has no writer as that file, on an X server of its own. The FIFO must be refused at once
# with the program's open-failure box (an open of it would wait for ever): a window of the program
# is on the screen within the limit (seconds, the second argument). The program is then killed:
# what follows the box is the window tests' business.
set -euo pipefail
build=$1
limit=${2:-10}
work=$(mktemp -d)
server=
pid=
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  [ -z "$server" ] || wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=cmake/xvfb.sh
. "$(dirname "$0")/../cmake/xvfb.sh"
xvfb_start || exit 2
server=$xvfb_pid
export DISPLAY=":$xvfb_display"
mkfifo "$work/input.fifo"

failed=0
for program in tools/tagedit/tagedit tools/morvel/morvel imaging/blotara/blotara; do
  name=$(basename "$program")
  export CORVEX_ROOT="$work/root-$name"
  mkdir -p "$CORVEX_ROOT"
  start=$(date +%s.%N)
  "$build/$program" "$work/input.fifo" >/dev/null 2>"$work/$name.err" &
  pid=$!
  window=
  for _ in $(seq 1 $((limit * 10))); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) || true
    [ -z "$window" ] || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # The main window is shown only once its file has opened: the first window is the box.
  if [ -z "$window" ]; then
    echo "window-odd-files: $name showed no box within $limit s for a FIFO argument" >&2
    head -5 "$work/$name.err" >&2
    failed=$((failed + 1))
  else
    awk -v n="$name" -v t="$(xdotool getwindowname "$window" 2>/dev/null)" -v a="$start" -v b="$(date +%s.%N)" \
      'BEGIN { printf "window-odd-files: %s showed its box \"%s\" in %.1f s\n", n, t, b - a }'
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The README's by-hand recipe, run as a newcomer pastes it: the lines of the sh block right after
# the marker "<!-- by-hand recipe", run by one bash (-e: a failing line ends it) at a folder that
# holds the project's files, with BUILD as its build/rel. It passes when the recipe ended by
# itself, the run recorded its 96 sample files, the spooler had batchcall call each of them into the
# plate's calls folder, and the recipe's last line left no program running.
#
#   tests/readme-by-hand.sh SOURCE BUILD [SECONDS]
#
# SECONDS (default 600) bounds the whole recipe: past it the test fails and ends what is left.
# With KEEP_README_RUN set, the work folder stays for a look.
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
limit=${3:-600}
# A sanitized build's leak report keeps to the project's suppressions, as every test's does.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/cmake/lsan.supp:print_suppressions=0}

# The root's sockets need a short path, wherever the checkout lies.
work=$(mktemp -d /tmp/corvex-readme.XXXXXX)
group=
finish() {
  if [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; then
    kill -TERM -- "-$group" 2>/dev/null
    sleep 2
    kill -KILL -- "-$group" 2>/dev/null
  fi
  [ -n "${KEEP_README_RUN:-}" ] && echo "readme-by-hand: kept $work" >&2 || rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "readme-by-hand: $*" >&2
  for log in "$out"/*.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 15 "$log"; }
  done
  echo "== the recipe's output"
  tail -n 40 "$work/recipe.log"
  exit 1
}

awk '/^<!-- by-hand recipe/ { marked = 1; next }
     marked && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }
     marked && !inside { exit }' "$src/README.md" >"$work/recipe.sh"
[ -s "$work/recipe.sh" ] || {
  echo "readme-by-hand: no sh block right after the by-hand marker in README.md" >&2
  exit 1
}

mkdir -p "$work/project/build" "$work/tmp"
for entry in "$src"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$work/project/"
done
ln -s "$build" "$work/project/build/rel"

# Its own session, so that whatever the recipe leaves running can be found and ended.
out=
start=$SECONDS
(cd "$work/project" && TMPDIR=$work/tmp exec setsid bash -e "$work/recipe.sh" </dev/null >"$work/recipe.log" 2>&1) &
recipe=$!
# A background job of this shell leads no process group, so setsid makes the recipe's shell the
# leader of a session of its own, with its process id.
group=$recipe
while kill -0 "$recipe" 2>/dev/null && [ $((SECONDS - start)) -lt "$limit" ]; do
  sleep 0.5
done
out=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name 'corvex-by-hand.*' | head -n 1)
kill -0 "$recipe" 2>/dev/null && fail "the recipe did not end within $limit s"
wait "$recipe" || fail "a line of the recipe failed (status $?)"
cat "$work/recipe.log"
[ -n "$out" ] || fail "the recipe made no output folder"

samples=$(find "$out/record/P2Run01" -maxdepth 1 -name '*.rsd' 2>/dev/null | wc -l)
[ "$samples" -eq 96 ] || fail "$samples sample files in $out/record/P2Run01, not 96"
jobs=$(grep -c '^zvmspooler: job ' "$out/spooler.log")
[ "$jobs" -eq 96 ] || fail "the spooler ran $jobs batchcall jobs, not 96"
plate=$(find "$out/calls" -mindepth 1 -maxdepth 1 -type d -name 'P2Run01_*')
[ -n "$plate" ] || fail "no calls folder P2Run01_* in $out/calls"
called=$(find "$plate" -maxdepth 1 \( -name '*.esd' -o -name '*.fsd' \) | wc -l)
[ "$called" -eq 96 ] || fail "$called processed sample files in $plate, not 96"
compgen -G "$plate/FASTA/*" >/dev/null || fail "no FASTA file in $plate"
grep -q '^>' "$plate"/FASTA/* || fail "the FASTA file in $plate holds no read"
# A program told to end may take a moment (an X server, a sanitizer's leak check): ten seconds.
for _ in $(seq 100); do
  pgrep -s "$group" >/dev/null || break
  sleep 0.1
done
left=$(pgrep -s "$group" | tr '\n' ' ')
[ -z "$left" ] || fail "the recipe's last line left processes running: $left"
echo "readme-by-hand: the README's recipe recorded and called plate P2 in $((SECONDS - start)) s"

# shellcheck shell=bash
# Sourced by cmake/own-display and scripts/test: xvfb_start starts an X server with the screen every
# window test is written for (1280x1024, 24 bits, 96 dpi) as a child of the caller, so that its time
# counts as the caller's, and sets xvfb_pid and xvfb_display (its number) once it accepts clients.
# The server picks a free display number itself (-displayfd), so servers started side by side
# cannot collide. -noreset: a server resets when its last client leaves and refuses clients while it
# does, so one program's exit would fail the next one's start. Returns 1, the server ended, when it
# did not start within 20 s.
xvfb_start() {
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  xvfb_display=
  for _ in $(seq 1 400); do
    if grep -q '^[0-9][0-9]*$' "$ready"; then
      xvfb_display=$(head -1 "$ready")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$ready"
  if [ -z "$xvfb_display" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    echo "xvfb_start: the X server did not start within 20 s" >&2
    return 1
  fi
}

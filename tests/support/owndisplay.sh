#!/usr/bin/env bash
# Runs a test program on an X server of its own: the programs that show
# windows take the keyboard focus and move the pointer, which on a shared
# server would reach each other. With its own server each runs beside the
# rest of the test run.
#
#   owndisplay.sh <program> [arguments...]
#
# The server is Xvfb at the screen size the drawing tests expect
# (OMBRISK_TEST_SCREEN, as Xvfb's -screen takes it, for another); it ends
# with the program, and the program's exit status is this script's. Without
# Xvfb the program runs on whatever display it was given (a test that needs
# one then fails or skips as it would without this script).
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi

numbers=$(mktemp)
trap 'rm -f "$numbers"' EXIT
Xvfb -displayfd 3 -screen 0 "${OMBRISK_TEST_SCREEN:-1280x1024x24}" -nolisten tcp -noreset +extension GLX \
  3>"$numbers" >/dev/null 2>&1 &
server=$!
ending() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
}

# The server writes its display number, a line, once it takes connections.
for _ in $(seq 1 400); do
  [ "$(wc -l <"$numbers")" -ge 1 ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "owndisplay.sh: Xvfb ended before it gave a display number" >&2
    exit 1
  fi
  sleep 0.05
done
number=$(head -n 1 "$numbers")
if [ -z "$number" ]; then
  ending
  echo "owndisplay.sh: Xvfb gave no display number" >&2
  exit 1
fi

# A test run that is stopped (CTest's time-out) ends the program and the
# server.
program=""
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; ending; rm -f "$numbers"; exit 143' TERM INT HUP
DISPLAY=":$number" "$@" &
program=$!
wait "$program"
status=$?
ending
exit "$status"

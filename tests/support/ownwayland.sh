#!/usr/bin/env bash
# Runs a test program on a Wayland compositor of its own: headless Weston,
# whose output has the scale OMBRISK_TEST_SCALE (a whole number, 1 unless
# told) and OMBRISK_TEST_SCREEN's size in points (1280x1024 unless told;
# a depth after it, as owndisplay.sh takes it, is ignored). The program
# runs with QT_QPA_PLATFORM=wayland and takes the output's scale as Qt
# reads it from the compositor.
#
#   ownwayland.sh <program> [arguments...]
#
# The compositor's socket lies in a runtime folder of its own, removed at
# the end; the compositor ends with the program, and the program's exit
# status is this script's. Without Weston the script says so and exits 77
# (the test's SKIP_RETURN_CODE).
set -u

if ! command -v weston >/dev/null 2>&1; then
  echo "ownwayland.sh: weston is not installed (tools/setup.sh installs it)" >&2
  exit 77
fi

scale=${OMBRISK_TEST_SCALE:-1}
screen=${OMBRISK_TEST_SCREEN:-1280x1024}
points_wide=${screen%%x*}
rest=${screen#*x}
points_high=${rest%%x*}

runtime=$(mktemp -d)
chmod 700 "$runtime"
log="$runtime/weston.log"
compositor=""
program=""
ending() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  if [ -n "$compositor" ]; then
    kill "$compositor" 2>/dev/null
    wait "$compositor" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap 'ending; exit 143' TERM INT HUP

# The headless output's size is given in points (its pixels are the
# points times the scale); the pixman renderer composes in software.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman \
  --width="$points_wide" --height="$points_high" --scale="$scale" \
  --socket=wayland-test --shell=desktop-shell.so --no-config --log="$log" >/dev/null 2>&1 &
compositor=$!

for _ in $(seq 1 400); do
  [ -S "$runtime/wayland-test" ] && break
  if ! kill -0 "$compositor" 2>/dev/null; then
    echo "ownwayland.sh: weston ended before it opened its socket:" >&2
    cat "$log" >&2
    compositor=""
    ending
    exit 1
  fi
  sleep 0.05
done
if [ ! -S "$runtime/wayland-test" ]; then
  echo "ownwayland.sh: weston opened no socket in 20 s" >&2
  ending
  exit 1
fi

env -u DISPLAY -u QT_SCALE_FACTOR XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test \
  QT_QPA_PLATFORM=wayland "$@" &
program=$!
wait "$program"
status=$?
program=""
ending
exit "$status"

#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, so that the libFuzzer targets build too) and runs the whole test
# suite: unit tests, fuzz targets over their kept corpora, and the
# end-to-end tests of published movies. Any sanitizer report fails the run.
# It runs from any folder; a relative OMBRISK_TEST_BUILD is taken in the
# caller's folder.
set -euo pipefail
root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
bash "$root/tools/setup.sh"

# Nothing of the run reaches the desktop of the terminal it was started in:
# the build (which lists the test programs) and the tests run without its
# display, and the tests that draw get a virtual X server of the run's own
# (below). What else of the desktop's session a test could reach, and that
# would make the run differ from one without a desktop, goes too: the
# Wayland compositor (named by WAYLAND_DISPLAY, and found without it, as
# wayland-0 in XDG_RUNTIME_DIR, where the session type asks for Wayland);
# the session bus (its address, and XDG_RUNTIME_DIR/bus without one), through
# which a program reaches the desktop's services, its input method and a
# browser that runs on the desktop; and what picks Qt's platform, its
# desktop theme, the toolkits' back ends, input methods and the screen's
# scaling, which change what the programs draw and how they take keys. The
# run then has the environment of a machine without a desktop.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_RUNTIME_DIR XDG_SESSION_TYPE \
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID DBUS_SESSION_BUS_ADDRESS \
  QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR \
  QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
  QT_FONT_DPI QT_IM_MODULE GTK_IM_MODULE XMODIFIERS GDK_BACKEND GDK_SCALE \
  GDK_DPI_SCALE GTK_THEME MOZ_ENABLE_WAYLAND

build=$(realpath -m -- "${OMBRISK_TEST_BUILD:-$root/build/test}")
jobs=${OMBRISK_JOBS:-$(nproc)}

# The journeys (tests/journeys) start the release program as tools/run.sh
# builds it; the same tree, so that the run command then rebuilds nothing.
bash "$root/tools/release.sh" "$jobs"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOMBRISK_SANITIZE=ON -DOMBRISK_FUZZ=ON -DOMBRISK_WERROR=ON \
  -DOMBRISK_BENCH=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The tests that draw run on a virtual X server of the run's own, whatever
# display the terminal has (the suites that need a server or a compositor
# of their own start theirs), so a drawing test that cannot draw fails (run
# by hand without a display, it skips). xvfb-run gives the server an
# authority file of its own (XAUTHORITY), so the terminal's, or one of an
# ssh session's forwarded display, is not read. The server is never reset:
# it resets whenever its last client leaves, and a test program that
# connects in that moment (one ends, the next begins) finds no display.
if ! command -v xvfb-run >/dev/null; then
  echo "test.sh: xvfb-run is missing (tools/setup.sh installs the package xvfb)" >&2
  exit 1
fi
export OMBRISK_TEST_DISPLAY=1

# The tests run in a home of the run's own in the build tree (the one each
# test has in CTest, cmake/ombrisk.cmake), emptied first: HOME and the XDG
# base folders, the runtime folder the user's alone, and Mesa's shader
# cache named (Mesa finds the home from the account, not from HOME). So a
# test, the file dialog it shows, the browsers and servers it starts and
# the program's documents folder read, make and change nothing in the
# user's home; the builds above keep the user's home (a compiler cache).
# The temporary folder (TMPDIR) is the build tree's too, emptied first, so
# that what the tests, the browsers they start and xvfb-run put there stays
# out of the system's (the fuzz targets and benchmarks have one each of
# their own in the build tree).
home="$build/home"
rm -rf -- "$home" "$build/tmp"
mkdir -p -- "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state" "$home/runtime" \
  "$build/tmp"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
  MESA_SHADER_CACHE_DIR="$home/.cache/mesa_shader_cache" MESA_GLSL_CACHE_DIR="$home/.cache/mesa_shader_cache" \
  TMPDIR="$build/tmp"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --timeout 600 -j "$jobs"

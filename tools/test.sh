#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, so that the libFuzzer targets build too) and runs the whole test
# suite: unit tests, fuzz targets over their kept corpora, and the
# end-to-end tests of published movies. Any sanitizer report fails the run.
# It runs from any folder; a relative OMBRISK_TEST_BUILD is taken in the
# caller's folder.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
bash "$root/tools/setup.sh"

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

# Tests that draw need a display: give them one on a virtual X server. Where
# the run has a display, a drawing test that cannot draw fails (run by hand
# without one, it skips). The server is never reset: it resets whenever its
# last client leaves, and a test program that connects in that moment (one
# ends, the next begins) finds no display.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
if [ -n "${DISPLAY:-}" ] || [ ${#run[@]} -gt 0 ]; then
  export OMBRISK_TEST_DISPLAY=1
fi
cd "$build"
"${run[@]}" ctest --output-on-failure --timeout 600 -j "$jobs"

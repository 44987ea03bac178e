#!/usr/bin/env bash
# Configures (once) and builds the release program build/release/ombrisk3d,
# the one tools/run.sh starts and the journeys of tools/test.sh use, with
# everything it installs (its icons, the manual), so that the tree can be
# packaged (cpack -G DEB) as it stands. Built with clang, which
# tools/setup.sh installs: it compiles the program in half the processor
# time the system's g++ takes.
#   release.sh [ninja jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/build/release/build.ninja" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOMBRISK_TESTS=OFF
fi
cmake --build "$root/build/release" ${1:+-j "$1"}

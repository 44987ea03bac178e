#!/usr/bin/env bash
# Installs what is missing (tools/setup.sh), builds the release tree
# build/release and starts the editor, with the document given as its
# argument when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
OMBRISK_BENCH=OFF bash tools/setup.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRISK_TESTS=OFF
fi
cmake --build build/release --target ombrisk3d
exec build/release/ombrisk3d "$@"

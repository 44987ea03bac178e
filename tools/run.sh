#!/usr/bin/env bash
# Installs what is missing (tools/setup.sh), builds the release tree
# build/release and starts the editor, with the document given as its
# argument when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
OMBRISK_BENCH=OFF bash tools/setup.sh
bash tools/release.sh
exec build/release/ombrisk3d "$@"

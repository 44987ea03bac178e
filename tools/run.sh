#!/usr/bin/env bash
# Installs what is missing (tools/setup.sh), builds the release tree
# build/release and starts the editor, with the document given as its
# argument when there is one. It runs from any folder: the editor starts in
# the caller's folder, so that a relative document names what it names
# there. With OMBRISK_QUIT_AFTER_FIRST_PAINT=1 in the environment the editor
# ends by itself (status 0) once its views have painted their first
# picture, as its start is timed.
set -euo pipefail
root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
OMBRISK_BENCH=OFF bash "$root/tools/setup.sh"
bash "$root/tools/release.sh"
exec "$root/build/release/ombrisk3d" "$@"

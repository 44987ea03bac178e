#!/usr/bin/env bash
# Formats every C++ source that the format check (ctest -R rules.format)
# covers with .clang-format, in place. The list is the check's own
# (tools/checkrules.py list).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
python3 tools/checkrules.py list "$root" | xargs -r -d '\n' clang-format -i

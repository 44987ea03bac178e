#!/usr/bin/env bash
# Runs shellcheck over every shell script of the checkout: those of tools/ and
# .ci/, which the README and the continuous integration run, and the tests'
# own (their stand-ins and launchers). A script is a file named *.sh or one
# whose first line starts a shell; the build trees, git's folder and what
# npm installs are left out. Any report fails the test, which names each.
#   shellscripts.sh <checkout>
set -uo pipefail
checkout=$1
if ! command -v shellcheck >/dev/null; then
  echo "shellscripts.sh: shellcheck is missing (tools/setup.sh installs the package shellcheck)" >&2
  exit 1
fi
cd "$checkout" || exit 1
scripts=()
while IFS= read -r -d '' file; do
  file=${file#./}
  if [[ "$file" == *.sh ]] || head -n 1 -- "$file" | grep -qE '^#!.*[/ ](ba|da|k)?sh\b'; then
    scripts+=("$file")
  fi
done < <(find . -type d \( -name .git -o -name 'build*' -o -name node_modules \) -prune -o -type f -print0 |
  sort -z)
# The scripts the continuous integration runs are among them, so that a
# search that finds too few is seen.
for needed in .ci/run .ci/homecheck.sh tools/test.sh tools/setup.sh; do
  if [[ " ${scripts[*]} " != *" $needed "* ]]; then
    echo "shellscripts.sh: $needed was not found among the scripts" >&2
    exit 1
  fi
done
echo "shellscripts.sh: ${#scripts[@]} scripts: ${scripts[*]}"
shellcheck -- "${scripts[@]}"

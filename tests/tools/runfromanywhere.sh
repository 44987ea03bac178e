#!/usr/bin/env bash
# tools/run.sh and tools/test.sh started from another folder, with relative
# paths: run in a copy of the checkout's tools beside stand-ins for what they
# start (the set-up, the release build, the editor, cmake, ctest), which note
# where they ran and with what.
#   runfromanywhere.sh <checkout>
set -euo pipefail
checkout=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/check out"
mkdir -p "$root/tools" "$root/build/release" "$scratch/bin" "$scratch/work/scenes"
cp "$checkout/tools/run.sh" "$checkout/tools/test.sh" "$root/tools/"
notes="$scratch/notes"
# The stand-ins' $PWD and $* are theirs, expanded when they run.
for stub in setup.sh release.sh; do
  # shellcheck disable=SC2016
  printf '#!/usr/bin/env bash\necho "%s in $PWD" >> "%s"\n' "$stub" "$notes" > "$root/tools/$stub"
done
# The editor opens its document as it is given, in its own folder.
cat > "$root/build/release/ombrisk3d" <<STUB
#!/usr/bin/env bash
echo "ombrisk3d in \$PWD: \$*" >> "$notes"
[ -r "\$1" ] || { echo "ombrisk3d: \$1 cannot be opened" >> "$notes"; exit 1; }
STUB
for tool in cmake ctest; do
  # shellcheck disable=SC2016
  printf '#!/usr/bin/env bash\necho "%s in $PWD: $*" >> "%s"\n' "$tool" "$notes" > "$scratch/bin/$tool"
done
# cmake makes the build folder it configures.
cat >> "$scratch/bin/cmake" <<'STUB'
while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done
STUB
chmod +x "$root/build/release/ombrisk3d" "$scratch/bin/"*
echo scene > "$scratch/work/scenes/s1.omb"

fail() {
  echo "FAIL: $1" >&2
  cat "$notes" >&2
  exit 1
}

# run.sh from the document's folder, the script named by a relative path.
(cd "$scratch/work/scenes" && bash "../../check out/tools/run.sh" s1.omb) ||
  fail "run.sh from the document's folder"
grep -qxF "ombrisk3d in $scratch/work/scenes: s1.omb" "$notes" ||
  fail "the editor did not start in the caller's folder with the document as given"
grep -q "cannot be opened" "$notes" && fail "the editor did not find the document"
grep -qxF "release.sh in $scratch/work/scenes" "$notes" || fail "release.sh did not run"

# test.sh from another folder with a relative build folder.
: > "$notes"
(cd "$scratch/work" && DISPLAY=:0 PATH="$scratch/bin:$PATH" OMBRISK_TEST_BUILD=tree OMBRISK_JOBS=1 \
  bash "$root/tools/test.sh") || fail "test.sh from another folder"
grep -qF "cmake in $scratch/work: -S $root -B $scratch/work/tree " "$notes" ||
  fail "test.sh did not configure the build folder named in the caller's folder"
grep -qF "ctest in $scratch/work/tree: " "$notes" || fail "test.sh did not test in the build folder"
echo "run.sh and test.sh run from any folder"

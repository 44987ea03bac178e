#!/usr/bin/env bash
# The home check of .ci/run (.ci/homecheck.sh) around tools/test.sh, run in
# a copy of the checkout's tools beside stand-ins for what test.sh starts
# (the set-up, the release build, cmake, and ctest, the stand-in of a test
# program). A test that writes its home (the file dialog's state, a cache,
# the program's documents folder) writes the run's home in the build tree,
# and the check passes; a test that writes the home the run was started
# with, or the account's home found through getpwuid, fails the check,
# which names each path. So with the temporary folder: a test's file left in
# its TMPDIR stays in the build tree and passes; a file left in the TMPDIR
# the run was started with, or an X server's lock and socket left in the
# system's temporary folder by a server that has ended, fail and are named;
# a running server's, and another program's file there, are not the run's.
# The check's system folder is one of the test's own, so that what other
# programs of the machine do in theirs does not reach it. The command's own
# failure is kept.
#   homecheck.sh <checkout>
set -uo pipefail
checkout=$1
scratch=$(mktemp -d)
# The listener of a case (below) goes with the test however it ends.
trap 'if [ -s "$scratch/listener" ]; then kill "$(cat "$scratch/listener")" 2>/dev/null; fi; rm -rf "$scratch"' EXIT
root="$scratch/checkout"
mkdir -p "$root/tools" "$root/.ci" "$scratch/bin" "$scratch/tree"
system="$scratch/system"
cp "$checkout/tools/test.sh" "$root/tools/"
cp "$checkout/.ci/homecheck.sh" "$checkout/.ci/homecheck.py" "$root/.ci/"
for tool in "$root/tools/setup.sh" "$root/tools/release.sh" "$scratch/bin/cmake"; do
  printf '#!/usr/bin/env bash\n' >"$tool"
  chmod +x "$tool"
done
# The test program: what it writes comes from OMBRISK_PROBE_WRITES, a
# shell line run in the run's environment, which may leave an X server's
# files in the check's system folder: a lock and a socket that is none
# (xfiles <display> <the server's pid>) of a server that has ended (ended
# prints such a process) or of one that runs through the check
# (OMBRISK_PROBE_LIVE, this script), or the socket alone of a server
# started with -displayfd, which takes connections through the check
# (xlistening <display>; the process is killed after the case).
cat >"$scratch/bin/ctest" <<'STUB'
#!/usr/bin/env bash
xfiles() {
  mkdir -p "$OMBRISK_PROBE_SYSTEM/.X11-unix"
  printf '%10d\n' "$2" >"$OMBRISK_PROBE_SYSTEM/.X$1-lock"
  : >"$OMBRISK_PROBE_SYSTEM/.X11-unix/X$1"
}
ended() {
  true &
  wait $!
  echo $!
}
xlistening() {
  mkdir -p "$OMBRISK_PROBE_SYSTEM/.X11-unix"
  # Nothing of the case's output is the listener's, or the case would wait
  # for it to end.
  exec {listener}< <(exec python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen()
print("listening", flush=True)
time.sleep(120)' "$OMBRISK_PROBE_SYSTEM/.X11-unix/X$1" 2>/dev/null)
  echo $! >"$OMBRISK_PROBE_LISTENER"
  read -r -u "$listener" _ || { echo "ctest: the socket of display :$1 was not made" >&2; exit 1; }
}
eval "${OMBRISK_PROBE_WRITES:-:}"
STUB
chmod +x "$scratch/bin/ctest"

# Whether the account's home can be overlaid here (root, a mount
# namespace): only then may a case write there, into the overlay.
overlay=0
mkdir -p "$scratch/probe/lower" "$scratch/probe/upper" "$scratch/probe/work" "$scratch/probe/at"
if unshare --mount --propagation private -- mount -t overlay overlay \
  -o "lowerdir=$scratch/probe/lower,upperdir=$scratch/probe/upper,workdir=$scratch/probe/work" \
  "$scratch/probe/at" 2>/dev/null; then
  overlay=1
fi
account=$(getent passwd "$(id -u)" | cut -d: -f6)
marker=".ombrisk-homecheck-$$"

# What the test program writes | the check's status | what its output must say
cases=(
  "|0|the homes are as they were.*the temporary folder is as it was"
  ": >\"\$TMPDIR/ombrisk_stl_file_1.stl\"|0|the temporary folder is as it was"
  ": >\"\$OMBRISK_PROBE_TMP/ombrisk_stl_file_1.stl\"; mkdir \"\$OMBRISK_PROBE_TMP/xvfb-run.x\"|1|its temporary folder .*left [^ ]*/ombrisk_stl_file_1\.stl.*left [^ ]*/xvfb-run\.x/"
  "xfiles 97 \"\$(ended)\"|1|the system's temporary folder .*left [^ ]*/system/\.X11-unix/X97: the X server of display :97 has ended.*left [^ ]*/system/\.X97-lock: the X server of display :97 has ended"
  "xfiles 96 \"\$OMBRISK_PROBE_LIVE\"; xlistening 95; : >\"\$OMBRISK_PROBE_SYSTEM/ombrisk_stl_file_2.stl\"|0|the homes are as they were.*the temporary folder is as it was"
  "echo lastVisited=file:///elsewhere >>\"\$HOME/.config/QtProject.conf\"; mkdir -p \"\$HOME/Downloads\" \"\${XDG_CACHE_HOME:-\$HOME/.cache}/mesa_shader_cache\" \"\$HOME/Documents/Quarnell/Ombrisk/Temp\"|0|the homes are as they were"
  "echo lastVisited=file:///elsewhere >>\"\$OMBRISK_PROBE_HOME/.config/QtProject.conf\"; mkdir \"\$OMBRISK_PROBE_HOME/Downloads\"; rm \"\$OMBRISK_PROBE_HOME/Documents/letter.txt\"|1|changed [^ ]*\bhome/\.config/QtProject\.conf: its bytes.*removed [^ ]*\bhome/Documents/letter\.txt.*made [^ ]*\bhome/Downloads/"
  "exit 3|3|the homes are as they were"
)
if [ "$overlay" -eq 1 ] && [ -n "$account" ]; then
  cases+=("python3 -c 'import os, pwd; open(os.path.join(pwd.getpwuid(os.getuid()).pw_dir, \"$marker\"), \"w\")'|1|the account's home .*made $account/$marker")
else
  echo "homecheck: no overlay of the account's home here; its case is left out"
fi
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r writes expected pattern <<<"$entry"
  rm -rf "$system"
  mkdir "$system"
  output=$(cd "$scratch" && PATH="$scratch/bin:$PATH" OMBRISK_TEST_BUILD=tree OMBRISK_JOBS=1 \
    TMPDIR="$system" OMBRISK_PROBE_SYSTEM="$system" OMBRISK_PROBE_LIVE=$$ OMBRISK_PROBE_LISTENER="$scratch/listener" \
    OMBRISK_PROBE_WRITES="$writes" bash "$root/.ci/homecheck.sh" \
    bash -c 'OMBRISK_PROBE_HOME=$HOME OMBRISK_PROBE_TMP=$TMPDIR exec bash "$0"' "$root/tools/test.sh" 2>&1)
  status=$?
  if [ -s "$scratch/listener" ]; then
    kill "$(cat "$scratch/listener")" 2>/dev/null
    rm -f "$scratch/listener"
  fi
  if [ "$status" != "$expected" ] || ! grep -Ezq "$pattern" <<<"$output"; then
    echo "FAIL (${writes:-nothing}): status $status (not $expected), output:" >&2
    echo "$output" >&2
    failed=1
  fi
  # What the tests wrote went to the run's home in the build tree.
  if [[ "$writes" == *Temp* ]] && [ ! -d "$scratch/tree/home/Documents/Quarnell/Ombrisk/Temp" ]; then
    echo "FAIL: the test program's writes are not in the build tree's home" >&2
    failed=1
  fi
  if [[ "$writes" == *\$TMPDIR/* ]] && [ ! -f "$scratch/tree/tmp/ombrisk_stl_file_1.stl" ]; then
    echo "FAIL: the test program's temporary file is not in the build tree's temporary folder" >&2
    failed=1
  fi
  if [ -n "$account" ] && [ -e "$account/$marker" ]; then
    echo "FAIL: the write reached the account's real home" >&2
    rm -f "$account/$marker"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "the home check names what a test run wrote in the user's homes and left in the temporary folder"
exit "$failed"

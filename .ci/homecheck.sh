#!/usr/bin/env bash
# Runs a command (.ci/run: tools/test.sh) as a developer's terminal runs it,
# with HOME a home holding known files: the Qt file dialog's state every Qt
# program shares (~/.config/QtProject.conf), a documents folder with a
# file and the program's settings file in it. Afterwards it fails, naming
# each path, when the command made, changed or removed anything in that
# home (paths, types, modes, sizes, bytes and modification times are
# compared), or in the account's home: some programs (Mesa among them)
# find the home from the account (getpwuid), not from HOME. Where a
# mount namespace and an overlay mount can be made (as root), the
# account's home is overlaid for the command's run, so what the command
# writes there is caught in the overlay's upper folder and never reaches
# the real home; the checkout (with the build trees in it) and
# OMBRISK_TEST_BUILD stay the real ones. Elsewhere the account's home is
# compared before and after without the bytes. What the set-up and the
# builds write themselves (ccache's and npm's caches) is left out
# (.ci/homecheck.py).
# The run also leaves the system's temporary folder (TMPDIR as the check
# is started, else /tmp) as it found it. That folder is shared: other
# programs of the machine, of this account too, make and remove files in
# it while the command runs, and nothing in a file tells which program
# made it. So the command runs with TMPDIR a folder of its own in the
# system's, made empty: whatever a program of the run puts in its
# temporary folder goes there, and whatever is left there at the end is
# the run's for certain and is named. The programs that write the system's
# folder whatever TMPDIR says are the X servers (Xvfb, of xvfb-run, of
# tests/support/owndisplay.sh and of the tests themselves): a display's
# lock, its socket in the servers' shared socket folder and its compiled
# keymap, which a server removes as it ends. Of the names the system's
# folder gained during the run, those are named when they are the
# account's and their server has ended: no socket of the display takes
# connections and no running process holds its lock (a server still
# running is a program's beside the run, or at least not a file the run
# left). Any other name the folder gained cannot be told from another
# program's and is not counted. The servers' shared socket folder
# (.X11-unix), which the first server makes and none removes, is kept as
# it is.
#   homecheck.sh <command> [arguments...]
# Exits with the command's status, or 1 when the command's status was 0
# and a home or the temporary folder was written.
set -uo pipefail
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
checkout=$(dirname -- "$here")
check="$here/homecheck.py"

system=$(realpath -m -- "${TMPDIR:-/tmp}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP
home="$work/home"
temporary="$work/tmp"
mkdir "$temporary"
python3 "$check" entries "$system" "$work/system.before"

# The known files.
mkdir -p "$home/.config" "$home/Documents/Quarnell/Ombrisk"
cat >"$home/.config/QtProject.conf" <<'CONF'
[FileDialog]
history=file:///sentinel
lastVisited=file:///sentinel
qtVersion=6.4.2
shortcuts=file:, file:///sentinel
sidebarWidth=100
treeViewHeader=@ByteArray(\0\0\0\xff\0\0\0\0\0\0\0\x1\0\0\0\0\0\0\0\x1)
viewMode=Detail
CONF
echo "a document of the user's" >"$home/Documents/letter.txt"
cat >"$home/Documents/Quarnell/Ombrisk/Ombrisk3D.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Settings>
  <Reopen>/sentinel/scene.o3d</Reopen>
</Settings>
XML
chmod 600 "$home/.config/QtProject.conf"
python3 "$check" snapshot "$home" "$work/home.before"

# The account's home, unless it is the prepared one.
account=$(getent passwd "$(id -u)" | cut -d: -f6)
account=$(realpath -m -- "${account:-/nonexistent}")
[ -d "$account" ] && [ "$account" != "$(realpath -- "$home")" ] || account=""

inside() { # inside <path> <folder>: the path is the folder or under it
  [ "$1" = "$2" ] || [[ "$1" == "$2"/* ]]
}

# The overlay, where a namespace and the mount can be made and the work
# folder is not in the account's home.
overlay=0
if [ -n "$account" ] && ! inside "$(realpath -- "$work")" "$account" && command -v unshare >/dev/null; then
  mkdir -p "$work/probe/lower" "$work/probe/upper" "$work/probe/work" "$work/probe/at"
  if unshare --mount --propagation private -- mount -t overlay overlay \
    -o "lowerdir=$work/probe/lower,upperdir=$work/probe/upper,workdir=$work/probe/work" \
    "$work/probe/at" 2>/dev/null; then
    overlay=1
  fi
  rm -rf "$work/probe"
fi

# The folders of the account's home that stay the real ones in the overlay.
through=()
for folder in "$checkout" "${OMBRISK_TEST_BUILD:-}"; do
  [ -n "$folder" ] || continue
  folder=$(realpath -m -- "$folder")
  if [ -n "$account" ] && inside "$folder" "$account" && [ "$folder" != "$account" ]; then
    mkdir -p "$folder"
    through+=("$folder")
  fi
done

variables=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home"
  TMPDIR="$temporary")
status=0
if [ "$overlay" -eq 1 ]; then
  echo "homecheck.sh: HOME is $home, TMPDIR $temporary; the account's home $account is overlaid for the run"
  mkdir -p "$work/upper" "$work/overlay" "$work/held"
  # In the namespace: each folder that stays real is held by a mount
  # outside the account's home, the home is overlaid, and the held folders
  # are put back over their places in the overlay. The script is the inner
  # shell's, its variables its arguments, expanded there.
  # shellcheck disable=SC2016
  unshare --mount --propagation private -- bash -c '
    set -e
    account=$1 upper=$2 overlay=$3 held=$4 count=$5
    shift 5
    folders=("${@:1:$count}")
    shift "$count"
    for i in "${!folders[@]}"; do
      mkdir -p "$held/$i"
      mount --bind "${folders[$i]}" "$held/$i"
    done
    mount -t overlay overlay -o "lowerdir=$account,upperdir=$upper,workdir=$overlay" "$account"
    for i in "${!folders[@]}"; do
      mount --bind "$held/$i" "${folders[$i]}"
    done
    set +e
    exec "$@"
  ' homecheck "$account" "$work/upper" "$work/overlay" "$work/held" "${#through[@]}" "${through[@]}" \
    "${variables[@]}" "$@"
  status=$?
else
  echo "homecheck.sh: HOME is $home, TMPDIR $temporary; the account's home ${account:-(none)} is compared without its bytes"
  [ -n "$account" ] && python3 "$check" snapshot "$account" "$work/account.before" --no-hashes
  "${variables[@]}" "$@"
  status=$?
fi

written=0
if ! python3 "$check" compare "$home" "$work/home.before" >"$work/home.report"; then
  echo "homecheck.sh: the run wrote in its HOME ($home):" >&2
  sed 's/^/  /' "$work/home.report" >&2
  written=1
fi
if [ -n "$account" ]; then
  compared=0
  if [ "$overlay" -eq 1 ]; then
    python3 "$check" overlay "$account" "$work/upper" >"$work/account.report" || compared=$?
  else
    python3 "$check" compare "$account" "$work/account.before" --no-hashes >"$work/account.report" ||
      compared=$?
  fi
  if [ "$compared" -ne 0 ]; then
    echo "homecheck.sh: the run wrote in the account's home ($account):" >&2
    sed 's/^/  /' "$work/account.report" >&2
    written=1
  fi
fi
[ "$written" -eq 0 ] && echo "homecheck.sh: the homes are as they were"
left=0
if ! python3 "$check" left "$temporary" >"$work/temporary.report"; then
  echo "homecheck.sh: the run left files in its temporary folder (TMPDIR $temporary, in $system):" >&2
  sed 's/^/  /' "$work/temporary.report" >&2
  left=1
fi
if ! python3 "$check" gained "$system" "$work/system.before" >"$work/system.report"; then
  echo "homecheck.sh: the run left files in the system's temporary folder ($system):" >&2
  sed 's/^/  /' "$work/system.report" >&2
  left=1
fi
[ "$left" -eq 0 ] && echo "homecheck.sh: the temporary folder is as it was"
if [ "$status" -eq 0 ] && { [ "$written" -ne 0 ] || [ "$left" -ne 0 ]; }; then
  status=1
fi
exit "$status"

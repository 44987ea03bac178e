#!/usr/bin/env bash
# tools/test.sh started from terminals of every kind: one with an X display,
# one with only a Wayland compositor, one with both, one with none and one
# of an ssh session (a forwarded display). Run in a copy of the checkout's
# tools beside stand-ins for what it starts (the set-up, the release build,
# cmake, ctest), which note the display and the session they were given:
# the builds get none of the terminal's, and ctest runs on a virtual X
# server of the run's own that answers, never on the terminal's display.
#   testdisplay.sh <checkout>
set -euo pipefail
checkout=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/checkout"
mkdir -p "$root/tools" "$scratch/bin"
cp "$checkout/tools/test.sh" "$root/tools/"
notes="$scratch/notes"
# Each stand-in notes its name, then what of the terminal's session it sees.
stub() {
  cat >"$1" <<STUB
#!/usr/bin/env bash
echo "$2 DISPLAY=\${DISPLAY-} WAYLAND_DISPLAY=\${WAYLAND_DISPLAY-} XDG_RUNTIME_DIR=\${XDG_RUNTIME_DIR-}\
 DBUS_SESSION_BUS_ADDRESS=\${DBUS_SESSION_BUS_ADDRESS-} QT_QPA_PLATFORM=\${QT_QPA_PLATFORM-}\
 XDG_SESSION_TYPE=\${XDG_SESSION_TYPE-} OMBRISK_TEST_DISPLAY=\${OMBRISK_TEST_DISPLAY-} HOME=\${HOME-}" >> "$notes"
STUB
  chmod +x "$1"
}
stub "$root/tools/setup.sh" setup
stub "$root/tools/release.sh" release
stub "$scratch/bin/cmake" cmake
stub "$scratch/bin/ctest" ctest
mkdir -p "$scratch/tree"
# ctest also says whether its display answers, and in which home it runs:
# HOME, the XDG base folders and Mesa's cache, whether those are there,
# the runtime folder's mode, its temporary folder, and whether what the
# last run left in the home and in that folder is gone (xvfb-run keeps its
# server's authority file in a folder of its own there while ctest runs).
cat >>"$scratch/bin/ctest" <<STUB
if xprop -root >/dev/null 2>&1; then echo "ctest display answers" >> "$notes"; fi
echo "ctest home HOME=\$HOME XDG_CONFIG_HOME=\${XDG_CONFIG_HOME-} XDG_DATA_HOME=\${XDG_DATA_HOME-}\
 XDG_CACHE_HOME=\${XDG_CACHE_HOME-} XDG_STATE_HOME=\${XDG_STATE_HOME-} XDG_RUNTIME_DIR=\${XDG_RUNTIME_DIR-}\
 MESA_SHADER_CACHE_DIR=\${MESA_SHADER_CACHE_DIR-} runtime=\$(stat -c %a "\$XDG_RUNTIME_DIR")\
 folders=\$(cd "\$HOME" && ls -d .config .local/share .cache .local/state 2>/dev/null | wc -l)\
 left=\$(ls -A "\$HOME/.config") TMPDIR=\${TMPDIR-} temporary=\$(ls -A -I 'xvfb-run.*' "\${TMPDIR:-/nonexistent}" 2>&1)" >> "$notes"
touch "\$HOME/.config/left-by-the-last-run" "\${TMPDIR:-/nonexistent}/left-by-the-last-run"
STUB
session="XDG_RUNTIME_DIR=/run/user/1000 DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus"

# A terminal's display variables; the rest of a desktop session besides.
terminals=(
  "x11|DISPLAY=:0 XDG_SESSION_TYPE=x11 $session"
  "wayland|WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland $session"
  "both|DISPLAY=:0 WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland $session"
  "none|"
  "ssh|DISPLAY=localhost:10.0"
)
failed=0
# The terminal's home, which the builds keep and the tests never see.
mkdir -p "$scratch/user"
tree=$(realpath "$scratch/tree")
for terminal in "${terminals[@]}"; do
  name=${terminal%%|*}
  read -r -a variables <<<"${terminal#*|}"
  : >"$notes"
  if ! (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY "${variables[@]}" HOME="$scratch/user" \
    XDG_CONFIG_HOME="$scratch/user/.config" XDG_CACHE_HOME="$scratch/user/.cache" \
    PATH="$scratch/bin:$PATH" OMBRISK_TEST_BUILD=tree OMBRISK_JOBS=1 bash "$root/tools/test.sh") \
    >"$scratch/output" 2>&1; then
    echo "FAIL ($name): test.sh failed:" >&2
    cat "$scratch/output" >&2
    failed=1
    continue
  fi
  problems=()
  for tool in release cmake; do
    grep -qxE "$tool DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR= DBUS_SESSION_BUS_ADDRESS= QT_QPA_PLATFORM= XDG_SESSION_TYPE= .*" \
      "$notes" || problems+=("$tool was given the terminal's display or session")
  done
  line=$(grep "^ctest DISPLAY=" "$notes" || true)
  display=${line#ctest DISPLAY=}
  display=${display%% *}
  case "$display" in
  "" | ":0" | "localhost:10.0") problems+=("ctest ran on the display '$display'") ;;
  esac
  [[ "$line" == *" WAYLAND_DISPLAY= XDG_RUNTIME_DIR=$tree/home/runtime DBUS_SESSION_BUS_ADDRESS= QT_QPA_PLATFORM= XDG_SESSION_TYPE= OMBRISK_TEST_DISPLAY=1 HOME=$tree/home" ]] ||
    problems+=("ctest was given the terminal's session or no promise of a display: $line")
  home="$tree/home"
  grep -qxF "ctest home HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share\
 XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/runtime\
 MESA_SHADER_CACHE_DIR=$home/.cache/mesa_shader_cache runtime=700 folders=4 left=\
 TMPDIR=$tree/tmp temporary=" "$notes" ||
    problems+=("ctest did not run in an empty home and temporary folder of the run's own: $(grep '^ctest home' "$notes")")
  for tool in release cmake; do
    grep -qE "^$tool .* HOME=$scratch/user\$" "$notes" || problems+=("$tool was not given the terminal's home")
  done
  grep -qx "ctest display answers" "$notes" || problems+=("ctest's display did not answer")
  if [ ${#problems[@]} -gt 0 ]; then
    for problem in "${problems[@]}"; do echo "FAIL ($name): $problem" >&2; done
    cat "$notes" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "test.sh keeps to a display of its own from every terminal"
exit "$failed"

#!/usr/bin/env bash
# The desktop check of .ci/run (.ci/windowwatch.c) on a desktop of its own:
# an X server with openbox. The watcher must be ready only once openbox
# runs, let openbox's own windows pass, name a program's window that
# appears, and see the window manager gone. Each case is a fresh desktop.
#   windowwatch.sh <checkout>
set -uo pipefail
checkout=$1
scratch=$(mktemp -d)
server=""
manager=""
probe=""
watcher=""
stopping() {
  local pid
  for pid in "$probe" "$watcher" "$manager" "$server"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for pid in "$probe" "$watcher" "$manager" "$server"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
  probe="" watcher="" manager="" server=""
  rm -f "$scratch/probe"
}
trap 'stopping; rm -rf "$scratch"' EXIT
cc -O1 -o "$scratch/windowwatch" "$checkout/.ci/windowwatch.c" -lX11 || exit 1

# A window of another program, shown (and kept until the case ends). This
# and nothing() below are the cases' actions, run through eval, which is
# not followed by shellcheck.
# shellcheck disable=SC2317
showprobe() {
  mkfifo "$scratch/probe"
  xev -name ombrisk-probe-window {in}>&- {out}<&- >"$scratch/probe" 2>/dev/null &
  probe=$!
  grep -m 1 -q MapNotify <"$scratch/probe"
}
# What happens on the desktop | the watcher's status | what its report says
cases=(
  "nothing|0|no window appeared"
  "showprobe|1|appeared 0x[0-9a-f]+ made.*\"ombrisk-probe-window\""
  "kill \$manager; wait \$manager 2>/dev/null; manager=''|1|the window manager 0x[0-9a-f]+ is gone"
)
# shellcheck disable=SC2317
nothing() { :; }
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r action expected pattern <<<"$entry"
  mkfifo "$scratch/number" "$scratch/in" "$scratch/out"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/number" >/dev/null 2>&1 &
  server=$!
  read -r -t 60 number <"$scratch/number"
  export DISPLAY=":$number"
  "$scratch/windowwatch" <"$scratch/in" >"$scratch/out" &
  watcher=$!
  exec {in}>"$scratch/in" {out}<"$scratch/out"
  openbox --sm-disable {in}>&- {out}<&- >/dev/null 2>&1 &
  manager=$!
  ready=""
  read -r -t 60 -u "$out" ready
  eval "$action"
  exec {in}>&-
  report=$(cat <&"$out")
  exec {out}<&-
  wait "$watcher"
  status=$?
  watcher=""
  stopping
  rm -f "$scratch/number" "$scratch/in" "$scratch/out"
  if [[ "$ready" != ready\ 0x* ]] || [ "$status" != "$expected" ] ||
    ! grep -Eq "$pattern" <<<"$report"; then
    echo "FAIL ($action): ready '$ready', status $status (not $expected), report:" >&2
    echo "$report" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "the desktop's watcher names what appeared on it"
exit "$failed"

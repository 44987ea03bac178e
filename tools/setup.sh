#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
# Only what is missing is installed; the package lists are refreshed once.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build git pkg-config clang libclang-rt-14-dev lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the reference decoder of the image benchmark
  libjpeg-turbo-progs
  # model libraries
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libdeflate-dev libtinyxml2-dev
  # the reference of the picture resampling tests and the image benchmark
  libstb-dev
  # fonts: outlines and the family list
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-cantarell
  # user interface and OpenGL
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libxcb1-dev xvfb xauth
  # the journeys' driver: real input through XTest, screenshots of the
  # screen, and a window manager for the screens of other sizes
  libx11-dev libxtst-dev openbox
  # the display checks of tools/test.sh's own test and of .ci/run (xprop)
  x11-utils
  # the check of the shell scripts (tools.shellcheck)
  shellcheck
  # the scaled-screen tests on Wayland: a headless compositor and Qt's
  # Wayland platform
  weston qt6-wayland
  # the package's check: Debian's rules, its desktop entry, its document
  # type, its software centre entry and its manual page
  lintian desktop-file-utils shared-mime-info appstream man-db
  # the movie preview: the embedded web engine and its helper process
  qt6-webengine-dev libqt6webenginecore6-bin
  # the movie runtime, the player used by the end-to-end tests and the
  # published page's check of its XML
  haxe chromium libxml2-utils
  # the locales the number field tests run under (generated below)
  locales
  # the other engines the published page is played in: Firefox ESR and
  # WebKitGTK (driven through python3-gi)
  firefox-esr python3-gi gir1.2-webkit2-4.1
)
# The reference libraries that the benchmarks are compared with
# (bench/compare_references.py), never linked into the program; a machine
# that builds no benchmarks sets OMBRISK_BENCH=OFF and goes without them.
if [ "${OMBRISK_BENCH:-ON}" != "OFF" ]; then
  packages+=(libmeshoptimizer-dev python3-mapbox-earcut libassimp-dev)
  # the start and first-frame benchmarks watch the screen's changes on the
  # X server
  packages+=(libxdamage-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node.js and npm drive the browser in the end-to-end tests; a machine that
# already has them (from any source) keeps its own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number fields are tested under a decimal-comma locale too (German),
# and the published page is played under English as well as C.UTF-8; each
# is generated once (a fresh Debian system has only C.UTF-8).
for loc in de_DE en_US; do
  if locale -a 2>/dev/null | grep -qix "$loc\.utf-\?8"; then
    continue
  fi
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Generating the locale $loc.UTF-8"
  if grep -q "^# *$loc.UTF-8 UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen; then
    echo "$loc.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen
done

# The browser driver of the end-to-end tests needs Node.js 20 or later;
# Debian 12's own nodejs package is older, so a machine that had no Node.js
# before may have to get a newer one by other means.
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' 2>/dev/null; then
  echo "warning: the end-to-end tests need Node.js 20 or later; found $(node --version 2>/dev/null || echo none)" >&2
fi

# The Flash player and the browser drivers of the end-to-end tests, at the
# versions of tests/e2e/package-lock.json. The browsers are the system's
# chromium and firefox-esr, so the drivers download none. A tree whose
# packages are older than its lock file gets them anew.
e2e="$(cd "$(dirname "$0")/.." && pwd)/tests/e2e"
if [ ! -d "$e2e/node_modules" ] || [ ! -d "$e2e/node_modules/puppeteer-core" ]; then
  echo "Installing the npm packages of tests/e2e"
  (cd "$e2e" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi

#!/usr/bin/env bash
# Installs, from Debian's packages, everything Quorane needs to build, run and test.
# Usage: scripts/install-deps.sh [build|test]   (test adds the tools the test suite uses)
set -euo pipefail
mode=${1:-build}

packages=(
  # toolchain
  g++ cmake ninja-build make pkg-config mold
  # libraries the code links against
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  # long tracks decoded as they play (Ogg Vorbis, MP3, FLAC, WAV)
  libsndfile1-dev
  libcurl4-openssl-dev libicu-dev libpugixml-dev nlohmann-json3-dev libnotify-dev libstb-dev
  # photos read row by row and scaled
  libpng-dev libjpeg62-turbo-dev
  # zip and tar archives, Bibles from module repositories, checksums
  libarchive-dev libsword-dev libssl-dev
  # a module's blocks compressed with bzip2 or xz, weighed before the module library reads them
  libbz2-dev liblzma-dev
  # fonts and icons found at run time
  fonts-noto-core fonts-material-design-icons-iconfont
  # the built-in Bibles (Spanish, English) are exported from SWORD modules at build time
  sword-text-sparv sword-text-web libsword-utils
  # the app in the browser (scripts/web.sh): the web toolchain and the JavaScript parser it runs; the
  # page's SHA-256 (hash.js, with the module it requires)
  emscripten node-acorn node-hash.js node-inherits
  # the page's fonts, cut to the app's characters and packed as WOFF2 (scripts/make-web-fonts.py)
  python3-fonttools python3-brotli
  # voice prompts and background tracks (scripts/generate-audio.sh)
  espeak-ng sox libsox-fmt-mp3 lame
  # the desktop's file chooser and dialogs, reminders through notify-send, opening addresses
  zenity libnotify-bin xdg-utils
)
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev python3 xvfb xauth dbus-daemon
    # the window tests: input through the X test extension, the window's place, OpenGL on the CPU
    libxtst6 x11-utils libgl1-mesa-dri
    # the page's tests: a browser to open it in, node's WebSocket module to drive that browser
    chromium nodejs node-ws
    # a module repository reached by ftp://, served on 127.0.0.1 by the tests
    python3-pyftpdlib)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "quorane: all ${#packages[@]} Debian packages already installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "quorane: installing from Debian's packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

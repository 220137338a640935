#!/usr/bin/env bash
# The app in the browser.
#   scripts/web.sh build [OUT]   makes the static site (default build-web/site/) with the web toolchain
#   scripts/web.sh serve [OUT]   serves it on 127.0.0.1 and prints the address (PORT=8080 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
cmd=${1:-build}
out=${2:-build-web/site}
out=$(realpath -m "$out")

# The toolchain's own scripts want the system's JavaScript modules where another node is first on PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
. scripts/build-tool.sh

case "$cmd" in
build)
  command -v emcmake >/dev/null || { echo "quorane: the web toolchain is missing: scripts/install-deps.sh" >&2; exit 1; }
  builddir=${QUORANE_WEB_BUILD:-build-web}
  # The scenes and the Bible's verse table come prepared from the app's own build (build/ unless told).
  prepared=${QUORANE_WEB_PREPARED:-}
  if [ -z "$prepared" ]; then
    [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"${JOBS:-$(nproc)}" --target quorane_prepared
    cmake --build build -j"${JOBS:-$(nproc)}" --target quorane_bible_table 2>/dev/null || true
    prepared=$PWD/build/prepared
  fi
  emcmake cmake -S . -B "$builddir" -DQUORANE_WEB=ON -DCMAKE_BUILD_TYPE=Release -DQUORANE_WEB_SITE="$out" \
      -DQUORANE_WEB_PREPARED="$(realpath -m "$prepared")" >/dev/null
  cmake --build "$builddir" -j"${JOBS:-$(nproc)}"
  echo "quorane: the site is in $out"
  ;;
serve)
  [ -f "$out/index.html" ] || { echo "quorane: no site in $out: scripts/web.sh build first" >&2; exit 1; }
  port=${PORT:-8080}
  echo "quorane: serving $out at http://127.0.0.1:$port/"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
  ;;
*)
  echo "usage: scripts/web.sh build|serve [OUT]" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# Builds Quorane (and the sound pack its README tells you to serve) and starts it in a window. Installs what it
# needs from Debian's packages first.
# Extra arguments go to the app (for example --data DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
. scripts/build-tool.sh
quorane_build_tool_note build
echo "quorane: building (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The app, and what the README tells you to serve beside it: the meditation sounds (build/soundpack/).
cmake --build build -j"$(nproc)" --target quorane quorane_soundpack
echo "quorane: starting"
exec build/quorane "$@"

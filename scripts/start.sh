#!/usr/bin/env bash
# Builds Quorane and starts it in a window. Installs what it needs from Debian's packages first.
# Extra arguments go to the app (for example --data DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
echo "quorane: building (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quorane
echo "quorane: starting"
exec build/quorane "$@"

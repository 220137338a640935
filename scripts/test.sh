#!/usr/bin/env bash
# Builds Quorane and runs every test twice: in a plain build (build/) and in an AddressSanitizer +
# UndefinedBehaviorSanitizer build (build-asan/). Installs what it needs from Debian's packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
. scripts/build-tool.sh
quorane_build_tool_note build
quorane_build_tool_note build-asan
jobs=$(nproc)

echo "quorane: plain build (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORANE_TESTS=ON -DQUORANE_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
echo "quorane: sanitizer build (build-asan/)"
# This build also carries a build-time address, which the config tests check reaches the app.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORANE_SANITIZE=ON -DQUORANE_TESTS=ON -DQUORANE_BENCH=OFF \
    -DQUORANE_PUSH_APP_ID=9a41c7e2-5d3b-4f80-b6e9-1c2d3e4f5a60 >/dev/null
cmake --build build-asan -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "quorane: tests in the sanitizer build"
(cd build-asan && ctest --output-on-failure -j"$jobs")
echo "quorane: tests in the plain build"
cd build && exec ctest --output-on-failure -j"$jobs"

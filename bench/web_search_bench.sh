#!/bin/sh
# The Bible search's figures in WebAssembly, as the page runs it: bench/web/bible_search_bench.cpp built by
# the web toolchain (-O2, as the site) with the search's sources, and run by node on the prepared verse table.
#   sh bench/web_search_bench.sh [BUILD-DIR]     (the build that prepared text/bible.verses; default build)
# Not part of the tests: the figures depend on the machine.
set -eu
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
table=$build/prepared/text/bible.verses
[ -f "$table" ] || { echo "no verse table at $table: build the app first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
json=$out/include
mkdir -p "$json"
ln -s /usr/include/nlohmann "$json/nlohmann"
em++ -std=c++20 -O2 -I"$root/src" -isystem "$root/src/backends/web/compat" -isystem "$json" \
    -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1 \
    "$root/bench/web/bible_search_bench.cpp" "$root/src/scripture/bible_search.cpp" \
    "$root/src/scripture/word_reader.cpp" "$root/src/scripture/scripture.cpp" "$root/src/platform/xml.cpp" \
    -o "$out/bench.js"
node "$out/bench.js" "$table"

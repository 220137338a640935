#!/bin/sh
# The platform interfaces, the runtime (all but its scene-file reader, which needs pugixml) and the record
# codec compile for the browser: with emcc, C++20 and the coroutine header the browser's C++ library lacks
# (src/backends/web/compat). Only the syntax is checked; nothing is linked.
# Usage: check-web-compile.sh [SOURCE-ROOT] [EMCC]   (run by ctest as lint/web-compile when emcc is installed)
set -u
root=${1:-$(dirname "$0")/..}
emcc=${2:-emcc}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# nlohmann::json is header-only: its folder alone is offered, not the rest of the host's headers.
json=$(mktemp -d)
trap 'rm -rf "$json"' EXIT
ln -s /usr/include/nlohmann "$json/nlohmann"

{
    ls "$root"/src/platform/*.cpp
    ls "$root"/src/runtime/*.cpp | grep -v "/scene_files\.cpp$"
    for f in nrbf_serializer record_decoder record_file record_graph record_json; do
        echo "$root/src/core/records/$f.cpp"
    done
} | xargs -P 4 -I{} sh -c '"$0" -std=c++20 -fsyntax-only -I"$1/src" -isystem "$1/src/backends/web/compat" \
        -isystem "$2" "{}" || { echo "does not compile for the browser: {}"; exit 255; }' "$emcc" "$root" "$json"

#!/bin/sh
# The page's calls write into the program's memory through its views (HEAP32, HEAPU8, ...), which a growth
# of the memory replaces: a statement that writes through a view what an allocation returns reads the view
# before the allocation, and where that allocation grows the memory the write goes to the old view and is
# lost (the program reads a null pointer: a text typed into a field taken as empty, a failure as a success).
# This check fails, naming each line, when a source of the page (EM_JS code, the page's scripts) writes
# through a view in the statement that allocates.
# Usage: check-web-heap-views.sh [SOURCE-ROOT]   (run by ctest as lint/web-heap-views)
set -u
root=${1:-$(dirname "$0")/..}
alloc='(allocateUTF8|stringToNewUTF8|_malloc|Module\._malloc|Module\.allocateUTF8)[[:space:]]*\('
write="HEAP(8|16|32|U8|U16|U32|F32|F64)[[:space:]]*(\\[[^]]*\\][[:space:]]*=[^=]|\\.set[[:space:]]*\\()"
found=$(find "$root/src/backends/web" -type f \( -name '*.cpp' -o -name '*.js' \) | sort | while read -r file; do
    sed -e 's://.*$::' "$file" | grep -nE "$write" | grep -E "$alloc" | sed "s|^|$file:|"
done)
if [ -n "$found" ]; then
    echo "Allocate first, then write the pointer through the view (a growth of the memory replaces the views):"
    echo "$found"
    exit 1
fi
echo "the page's calls: no write through a memory view in the statement that allocates"

#!/bin/sh
# App code reaches files, the clock and the environment only through the platform interfaces, and starts no
# thread (work off the frame goes to the platform's task service). This check fails, naming each line, when a
# source file of an app folder includes an operating-system header or calls the operating system's file,
# clock or environment functions, writes through std::filesystem, or starts a thread.
# Usage: check-app-code.sh [SOURCE-ROOT]   (run by ctest as lint/app-code)
set -u
root=${1:-$(dirname "$0")/..}

headers='#[[:space:]]*include[[:space:]]*<(unistd\.h|fcntl\.h|dirent\.h|sys/[^>]*)>'
calls='(^|[^[:alnum:]_.>:])(std::|::)?(getenv|secure_getenv|setenv|unsetenv|localtime|localtime_r|gmtime_r|mkdtemp|mkstemp|tmpfile|fopen|freopen)[[:space:]]*\('
posix='(^|[^[:alnum:]_:])::(open|openat|creat|read|write|close|unlink|rename|mkdir|rmdir|opendir|stat|lstat|fsync|chmod|symlink)[[:space:]]*\('
streams='std::(o|)fstream'
fswrites='(std::filesystem|fs)::(create_directory|create_directories|create_symlink|create_directory_symlink|create_hard_link|copy|copy_file|copy_symlink|remove|remove_all|rename|resize_file|permissions|last_write_time)[[:space:]]*\('
threads='std::(thread|jthread|async)([^[:alnum:]_]|$)|#[[:space:]]*include[[:space:]]*<(thread|future|pthread\.h)>'

found=$(
    for dir in core scripture prayer records calm stats; do
        find "$root/src/$dir" -type f \( -name '*.cpp' -o -name '*.h' \)
    done | sort | while read -r file; do
        # Comments aside: a comment may name what the code must not call.
        sed -e 's://.*$::' "$file" | grep -nE "$headers|$calls|$posix|$streams|$fswrites|$threads" | sed "s|^|$file:|"
    done
)
if [ -n "$found" ]; then
    echo "App code must reach files, the clock and the environment through the platform interfaces, and start no thread:"
    echo "$found"
    exit 1
fi
echo "app code: no operating-system header or call, no thread"

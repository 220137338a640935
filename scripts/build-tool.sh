# Sourced by the scripts that configure a build folder: a new folder builds with Ninja where it is installed
# (its walk over an up-to-date build costs a few hundredths of a second, make's a quarter of one), else with
# make. A folder that already exists keeps the build tool it was made with.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  export CMAKE_GENERATOR=Ninja
fi

# Says which build tool an existing build folder uses, when it is not the one a new folder would get.
quorane_build_tool_note() {
  local dir=$1 cached
  [ -f "$dir/CMakeCache.txt" ] || return 0
  cached=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
  if [ -n "${CMAKE_GENERATOR:-}" ] && [ "$cached" != "$CMAKE_GENERATOR" ]; then
    echo "quorane: $dir/ builds with $cached (remove the folder to build with $CMAKE_GENERATOR)"
  fi
}

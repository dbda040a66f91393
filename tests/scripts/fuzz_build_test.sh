#!/usr/bin/env bash
# Configures the fuzz targets as fuzz/CMakeLists.txt says (clang, a build
# folder of their own) and compiles each target's own sources: a setting
# they miss or a change of the tree's headers they do not follow fails here,
# not when a campaign is to start. They are not linked: that would build
# the whole tree instrumented (the normal build runs them over their seeds).
#   fuzz_build_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$src/fuzz" -B "$build" -G Ninja -DQY_FUZZ=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  exit 1
fi
# The fuzz folder's own objects lie at the top of its build folder; the
# tree's under quillory/.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's|^\(CMakeFiles/[^:]*\.cpp\.o\): .*|\1|p' | sort -u)
targets=$(grep -c '^add_executable(' "$src/fuzz/CMakeLists.txt")
if [ "${#objects[@]}" -ne "$targets" ]; then
  echo "the fuzz build has ${#objects[@]} objects of its own for $targets targets:"
  printf '  %s\n' "${objects[@]}"
  exit 1
fi
ninja -C "$build" -j2 "${objects[@]}"
echo "compiled ${#objects[@]} fuzz sources"

#!/usr/bin/env bash
# Configures the fuzz targets as fuzz/CMakeLists.txt says (clang, a build
# folder of their own) and builds every one of them whole, the tree's
# libraries they link compiled by clang and instrumented as a campaign
# needs them: code that clang does not take, a setting the targets miss or a
# change of the tree they do not follow fails here, not when a campaign is
# to start. Only the fuzz targets and what they link are built (the tree is
# outside the fuzz build's default), through the compiler cache.
#   fuzz_build_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$src/fuzz" -B "$build" -G Ninja -DQY_FUZZ=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  exit 1
fi
mapfile -t targets < <(sed -n 's/^add_executable(\([A-Za-z0-9_]*\) .*/\1/p' "$src/fuzz/CMakeLists.txt")
[ "${#targets[@]}" -gt 0 ] || { echo "no targets in fuzz/CMakeLists.txt"; exit 1; }
# Its log keeps the compiler's whole word; the first errors are shown.
if ! ninja -C "$build" -j2 "${targets[@]}" >"$build/build.log" 2>&1; then
  echo "the fuzz targets do not build with $(clang --version | head -1):"
  grep -m 20 -A 3 -E 'error:|FAILED:' "$build/build.log" || tail -n 40 "$build/build.log"
  exit 1
fi
for t in "${targets[@]}"; do
  [ -x "$build/$t" ] || { echo "the fuzz build made no $t"; exit 1; }
done
echo "built ${#targets[@]} fuzz targets with clang: ${targets[*]}"

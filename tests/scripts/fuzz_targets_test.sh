#!/usr/bin/env bash
# The fuzz targets the build made with clang (tests/fuzz/CMakeLists.txt,
# fuzz/CMakeLists.txt: every target and the tree's libraries it links
# instrumented as a campaign needs them), each there, made by clang, and
# each libFuzzer target run once over its seed folders as a campaign
# starts: a seed that stops a target fails here before anyone fuzzes.
#   fuzz_targets_test.sh SOURCE_DIR FUZZ_BUILD_DIR TARGET...
set -euo pipefail
src="$1" build="$2"
shift 2
[ "$#" -gt 0 ] || { echo "no targets in fuzz/CMakeLists.txt"; exit 1; }
for t in "$@"; do
  [ -x "$build/$t" ] || { echo "the build made no fuzz target $t in $build (was clang there when it was configured?)"; exit 1; }
  readelf -p .comment "$build/$t" 2> /dev/null | grep -q clang || { echo "$t was not compiled by clang"; exit 1; }
done
# Each target's seeds (fuzz/CMakeLists.txt); every libFuzzer target has some.
seeds() {
  case "$1" in
    vlf_reader_fuzz) echo vlf ;;
    vlf_table_fuzz) echo vlf-table ;;
    rtf_reader_fuzz) echo rtf ;;
    spell_dictionary_fuzz) echo spm spu ;;
    thesaurus_reader_fuzz) echo spt ;;
  esac
}
ran=0
for t in "$@"; do
  [[ "$t" == *_fuzz ]] || continue
  folders=()
  for f in $(seeds "$t"); do folders+=("$src/fuzz/corpus/$f"); done
  [ "${#folders[@]}" -gt 0 ] || { echo "no seeds named for the fuzz target $t"; exit 1; }
  # -runs=0: the seeds alone, nothing new tried; the folders are only read.
  if ! "$build/$t" -runs=0 -rss_limit_mb=2048 -timeout=60 "${folders[@]}" > "$build/$t.seeds.log" 2>&1; then
    echo "$t stopped on its seeds:"
    tail -n 40 "$build/$t.seeds.log"
    exit 1
  fi
  ran=$((ran + 1))
done
echo "the build made ${#} fuzz targets with clang ($*); $ran ran over their seeds"

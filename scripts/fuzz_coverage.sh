#!/usr/bin/env bash
# Source-based coverage of the fuzz targets over their corpora: builds the targets for coverage
# (no sanitizers), runs each once over every input of the corpus the last scripts/fuzz.sh run
# left (or the seed corpus) and prints the line and branch coverage of the given sources.
# Usage: scripts/fuzz_coverage.sh [fuzz build dir, default build-fuzz] [source regex, default sim/content/]
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_build="${1:-build-fuzz}"
sources="${2:-sim/content/}"
build="$fuzz_build-coverage"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVARDECK_FUZZ=ON -DVARDECK_WERROR=ON \
  -DVARDECK_FUZZ_COVERAGE=ON -DVARDECK_BENCH=OFF -DVARDECK_TOOLS=OFF -DVARDECK_EXT=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzz -j "${FUZZ_JOBS:-4}" >/dev/null

raws=()
objects=()
for src in fuzz/fuzz_*.cpp; do
  target="$(basename "$src" .cpp)"
  name="${target#fuzz_}"
  corpus="$fuzz_build/corpus/$name"
  [ -d "$corpus" ] || corpus="fuzz/corpus/$name"
  raw="$build/$name.profraw"
  LLVM_PROFILE_FILE="$raw" "$build/$target" -runs=0 "$corpus" >/dev/null 2>&1
  llvm-profdata-14 merge -sparse "$raw" -o "$build/$name.profdata"
  echo "coverage of $target over $(ls "$corpus" | wc -l) inputs of $corpus:"
  llvm-cov-14 report "$build/$target" -instr-profile="$build/$name.profdata" \
    "$(pwd)/$sources" | sed -n '1,2p;/TOTAL/p;/\.cpp/p'
  raws+=("$raw")
  objects+=(-object "$build/$target")
done
llvm-profdata-14 merge -sparse "${raws[@]}" -o "$build/all.profdata"
echo "coverage of all targets together:"
llvm-cov-14 report "${objects[@]:1}" -instr-profile="$build/all.profdata" "$(pwd)/$sources" |
  sed -n '1,2p;/TOTAL/p;/\.cpp/p'

#!/usr/bin/env bash
# Builds every fuzz target (fuzz/fuzz_<name>.cpp; clang, libFuzzer, address and
# undefined-behaviour sanitizers, assertions on) and runs each for the given number of seconds
# on a scratch copy of its seed corpus fuzz/corpus/<name>/, with fuzz/<name>.dict if present.
# Any finding (crash, sanitizer report, failed assertion, leak, timeout, memory blow-up) fails
# the run; the input that caused it is kept in <build dir>/findings/<name>/.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [build dir, default build-fuzz]
# FUZZ_JOBS sets the compile jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

export VARDECK_FUZZ=1 CXX=clang++
. scripts/install_deps.sh

seconds="${1:-60}"
build="${2:-build-fuzz}"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVARDECK_FUZZ=ON -DVARDECK_WERROR=ON \
  -DVARDECK_BENCH=OFF -DVARDECK_TOOLS=OFF -DVARDECK_EXT=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzz -j "${FUZZ_JOBS:-4}" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for src in fuzz/fuzz_*.cpp; do
  target="$(basename "$src" .cpp)"
  name="${target#fuzz_}"
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  if [ -f "fuzz/$name.dict" ]; then args+=(-dict="fuzz/$name.dict"); fi
  log="$build/findings/$name.log"
  echo "fuzz: $name for ${seconds}s"
  if "$build/$target" "${args[@]}" "$corpus" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
    echo "fuzz: $name passed: $runs runs, $rate per second, $cov, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz: $name FAILED; input in $findings/, log $log:"
    grep -E "ERROR|runtime error|Assertion|SUMMARY|deadly signal|Test unit written" "$log" | head -20 || tail -30 "$log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi

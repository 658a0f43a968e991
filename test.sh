#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'TEXT'
Usage: ./test.sh [--clang | --sanitize] [build-dir] [extra cmake arguments...]

Installs the Debian packages the build needs if any are missing (scripts/install_deps.sh),
configures the build folder as a Release build, builds the library, the headless program,
the tests and the benchmarks, and runs every test with ctest. Compile and test jobs: one
per core, fewer if free memory is short.

  build-dir     the build folder (default: build, build-clang, build-asan or
                build-clang-asan)
  --clang       build with clang++ instead of the default compiler
  --sanitize    build with the address and undefined-behaviour sanitizers, without the
                benchmarks
  -h, --help    print this and exit
  Extra arguments go to cmake, e.g. -DVARDECK_BENCH=OFF or -DVARDECK_WERROR=ON.
  For a new build folder, CXX in the environment picks the compiler as usual.
TEXT
}

build=""
clang=""
asan=""
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --clang) clang=-clang; export CXX=clang++; extra+=(-DCMAKE_CXX_COMPILER=clang++); shift ;;
    --sanitize) asan=-asan; extra+=(-DVARDECK_SANITIZE=ON -DVARDECK_BENCH=OFF); shift ;;
    -D*) break ;;
    -*) echo "test.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    *) build="$1"; shift; break ;;
  esac
done
[ -n "$build" ] || build="build$clang$asan"

. scripts/install_deps.sh

# One compile job per core, but no more than about 1.5 GB of free memory each: the sanitizer
# build's test files are heavy and too many at once run the machine out of memory.
jobs="$(nproc)"
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1500000 ))
[ "$mem_jobs" -lt 1 ] && mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs="$mem_jobs"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release ${extra[@]+"${extra[@]}"} "$@" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

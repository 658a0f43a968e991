#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'TEXT'
Usage: ./test.sh [--clang | --sanitize] [--no-engine] [build-dir] [extra cmake arguments...]

Installs the Debian packages the build needs if any are missing (scripts/install_deps.sh),
configures the build folder as a Release build, builds the library, the headless program,
the tests and the benchmarks, and runs every test with ctest. Compile and test jobs: one
per core (or VARDECK_JOBS from the environment), fewer if free memory is short.

Then, unless --clang, --sanitize or --no-engine is given, it builds the extension against
the engine binding in <build-dir>-gd and runs the engine tests (scripts/engine_tests.sh),
when it finds the binding and the engine: given as VARDECK_GODOT_CPP and GODOT, or in
../shared/godot/ beside the repository; otherwise it says in one line that it skips them.

  build-dir     the build folder (default: build, build-clang, build-asan or
                build-clang-asan)
  --clang       build with clang++ instead of the default compiler
  --sanitize    build with the address and undefined-behaviour sanitizers, without the
                benchmarks
  --no-engine   leave out the build against the engine binding and the engine tests
  -h, --help    print this and exit
  Extra arguments go to cmake, e.g. -DVARDECK_BENCH=OFF or -DVARDECK_WERROR=ON.
  For a new build folder, CXX in the environment picks the compiler as usual.
TEXT
}

build=""
clang=""
asan=""
engine=yes
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --clang) clang=-clang; export CXX=clang++; extra+=(-DCMAKE_CXX_COMPILER=clang++); shift ;;
    --sanitize) asan=-asan; extra+=(-DVARDECK_SANITIZE=ON -DVARDECK_BENCH=OFF); shift ;;
    --no-engine) engine=""; shift ;;
    -D*) break ;;
    -*) echo "test.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    *) build="$1"; shift; break ;;
  esac
done
[ -n "$build" ] || build="build$clang$asan"

. scripts/install_deps.sh

. scripts/jobs.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release ${extra[@]+"${extra[@]}"} "$@" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

# The clang and sanitizer builds are the same suite again: the engine step is the plain
# build's.
if [ -n "$engine" ] && [ -z "$clang$asan" ]; then
  scripts/engine_tests.sh "$build-gd" "$@"
fi

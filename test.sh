#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
# Usage: ./test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install_deps.sh

build="${1:-build}"
shift || true
# One compile job per core, but no more than about 1.5 GB of free memory each: the sanitizer
# build's test files are heavy and too many at once run the machine out of memory.
jobs="$(nproc)"
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1500000 ))
[ "$mem_jobs" -lt 1 ] && mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs="$mem_jobs"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

#!/usr/bin/env bash
# Installs what is missing, builds the headless program and runs a new game.
# Usage: ./run.sh [vardeck_run's options]   (default: one game year from seed 1936; --help lists them)
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install_deps.sh

[ -f build/CMakeCache.txt ] || echo "run.sh: configuring the build in build/" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# A first build takes about a minute: its steps go to standard error as they happen, under one
# heading, so that it is not taken for a hang, while an up-to-date build shows nothing and the
# game's log on standard output stays clean. A failed build shows its whole output.
log=build/run-build.log
if ! cmake --build build --target vardeck_run -j "$(nproc)" 2>&1 | tee "$log" |
  sed -u -n -E '/^\[ *[0-9]+(%|\/[0-9]+)\] (Building|Linking)/{x;/^$/{s/^/run.sh: building the headless program/;p};x;p}' >&2; then
  cat "$log" >&2
  exit 1
fi
exec ./build/vardeck_run "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the headless program and runs a new game.
# Usage: ./run.sh [--days N] [--seed N] [--pack DIR]...   (default: one game year from seed 1936)
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install_deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vardeck_run -j "$(nproc)" >/dev/null
exec ./build/vardeck_run "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the headless program and runs a new game.
# Usage: ./run.sh [--days N] [--seed N]   (default: one game year from seed 1936)
set -euo pipefail
cd "$(dirname "$0")"

need=()
for pkg in g++ cmake make libgtest-dev libbenchmark-dev libtomlplusplus-dev nlohmann-json3-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vardeck_run -j "$(nproc)" >/dev/null
exec ./build/vardeck_run "$@"

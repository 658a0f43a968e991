#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
# Usage: ./test.sh [build-dir] [extra cmake arguments...]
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

build="${1:-build}"
shift || true
jobs="$(nproc)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

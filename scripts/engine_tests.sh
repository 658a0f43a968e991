#!/usr/bin/env bash
# The extension built against the engine binding (godot-cpp) instead of our stand-in, and the
# scripts of tests/engine/ run with it inside the headless engine, one ctest test each.
#   scripts/engine_tests.sh [build-dir] [extra cmake arguments...]
# The binding and the engine come from VARDECK_GODOT_CPP (a godot-cpp checkout) and GODOT (an
# engine that runs --headless), with GODOTCPP_CUSTOM_API_FILE if that engine's API file is to
# be used; without them from ../shared/godot/ beside the repository: its godot-cpp, its dumped
# API file and its packed editor build, unpacked once into the build folder. With neither it
# says so in one line and does nothing. The build folder (default build-gd) is a Release build,
# because every new node generates the default map; test.sh runs this after its suite.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-gd
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build="$1"; shift; fi

shared="$(cd .. && pwd)/shared/godot"
cpp="${VARDECK_GODOT_CPP:-}"
godot="${GODOT:-}"
api="${GODOTCPP_CUSTOM_API_FILE:-}"
packed=""
if [ -n "$cpp" ] || [ -n "$godot" ]; then
  if [ -z "$cpp" ] || [ -z "$godot" ]; then
    echo "engine_tests.sh: VARDECK_GODOT_CPP and GODOT are given together or not at all" >&2
    exit 2
  fi
elif [ -d "$shared" ]; then
  cpp="$shared/godot-cpp"
  api="$shared/extension_api.json"
  packed="$shared/godot-4.6.3-editor-headless.linux.x86_64.xz"
  case "$build" in
    /*) godot="$build/engine/godot" ;;
    *) godot="$(pwd)/$build/engine/godot" ;;
  esac
else
  echo "engine_tests.sh: no engine binding and engine (VARDECK_GODOT_CPP and GODOT, or ../shared/godot/): the build against godot-cpp and the tests in the engine are skipped"
  exit 0
fi

# The binding generator is a Python program; the packed engine needs xz and its shared
# libraries.
VARDECK_ENGINE=given
if [ -n "$packed" ]; then VARDECK_ENGINE=packed; fi
. scripts/install_deps.sh
. scripts/jobs.sh

start=$SECONDS
if [ -n "$packed" ] && [ ! -x "$godot" ]; then
  mkdir -p "$(dirname "$godot")"
  xz -dc "$packed" > "$godot.part"
  chmod +x "$godot.part"
  mv "$godot.part" "$godot"
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARDECK_BENCH=OFF -DVARDECK_TOOLS=OFF \
  -DVARDECK_GODOT_CPP="$cpp" ${api:+"-DGODOTCPP_CUSTOM_API_FILE=$api"} -DVARDECK_GODOT="$godot" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
echo "engine_tests.sh: built against godot-cpp in $((SECONDS - start)) s"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

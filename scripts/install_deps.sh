# Sourced by test.sh and run.sh: installs with apt-get whatever build or test dependency is
# missing (non-interactive, only what is absent). clang, its fuzzing runtime and the LLVM tools
# serve the fuzz targets (scripts/fuzz.sh, scripts/fuzz_coverage.sh).
need=()
for pkg in g++ cmake make libgtest-dev libbenchmark-dev libtomlplusplus-dev nlohmann-json3-dev \
           clang libclang-rt-14-dev llvm-14; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

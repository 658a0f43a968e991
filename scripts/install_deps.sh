# Sourced by test.sh and run.sh: installs with apt-get whatever build or test dependency is
# missing (non-interactive, only what is absent). A clang build (CXX=clang++, as test.sh
# --clang sets) also needs clang; the fuzz targets (VARDECK_FUZZ=1, as scripts/fuzz.sh sets)
# need clang, its fuzzing runtime and the LLVM coverage tools.
need=()
pkgs=(g++ cmake make libgtest-dev libbenchmark-dev libtomlplusplus-dev nlohmann-json3-dev libpng-dev)
case "${CXX:-}" in *clang*) pkgs+=(clang) ;; esac
if [ -n "${VARDECK_FUZZ:-}" ]; then pkgs+=(clang libclang-rt-14-dev llvm-14); fi
for pkg in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# Sourced by test.sh and run.sh: installs with apt-get whatever build or test dependency is
# missing (non-interactive, only what is absent). A clang build (CXX=clang++, as test.sh
# --clang sets) also needs clang; the fuzz targets (VARDECK_FUZZ=1, as scripts/fuzz.sh sets)
# need clang, its fuzzing runtime and the LLVM coverage tools. The build against the engine
# binding (VARDECK_ENGINE set, as scripts/engine_tests.sh sets it) needs Python for the
# binding's generator, and the packed engine (VARDECK_ENGINE=packed) xz and the libraries
# that build of the engine is linked against.
need=()
pkgs=(g++ cmake make libgtest-dev libbenchmark-dev libtomlplusplus-dev nlohmann-json3-dev libpng-dev)
case "${CXX:-}" in *clang*) pkgs+=(clang) ;; esac
if [ -n "${VARDECK_FUZZ:-}" ]; then pkgs+=(clang libclang-rt-14-dev llvm-14); fi
if [ -n "${VARDECK_ENGINE:-}" ]; then pkgs+=(python3); fi
if [ "${VARDECK_ENGINE:-}" = packed ]; then
  pkgs+=(xz-utils libfreetype6 libpng16-16 libzstd1 libbrotli1 zlib1g libmbedtls14 libmbedcrypto7 libmbedx509-1
         libpcre2-32-0)
fi
for pkg in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

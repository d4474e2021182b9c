#!/usr/bin/env bash
# Set-up for a Debian 12 machine: installs the packages the project needs (only
# those missing), builds, then starts the program or runs the whole test suite.
#   tools/setup.sh run    start Velmora on the local (embedded) database
#   tools/setup.sh test   run all tests, the server tests included
#   tools/setup.sh build  only install and build
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-run}
build_dir=${VELMORA_BUILD_DIR:-build}

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libsodium-dev libzip-dev libpugixml-dev libxlsxwriter-dev libbenchmark-dev
)
# The test suite runs its own Firebird server and the windows offscreen or under Xvfb,
# reads the generated workbooks back with openpyxl and checks the format of the sources.
test_packages=(firebird3.0-server xvfb xauth python3-openpyxl clang-format)
# Printed pages are read back from their PDF files.
test_packages+=(poppler-utils)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}

case "$mode" in
  run)
    install_packages "${packages[@]}"
    build
    exec "$build_dir/bin/Velmora"
    ;;
  test)
    install_packages "${packages[@]}" "${test_packages[@]}"
    build
    cd "$build_dir"
    # The server tests start and stop their own Firebird server (needs root).
    if [ "$(id -u)" = 0 ]; then
      exec ctest --output-on-failure --parallel "$(nproc)"
    else
      exec sudo ctest --output-on-failure --parallel "$(nproc)"
    fi
    ;;
  build)
    install_packages "${packages[@]}"
    build
    ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Installs the Debian packages the system needs (when root) and builds it.
#   BUILD_DIR (default build), BUILD_TYPE (default Release)
#   TAVELMOR_WITH_OFFICE=1 also installs libreoffice-calc (big): the spreadsheet test
#   then opens every kind of export with it; without it that test is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache libgl-dev fonts-dejavu-core fonts-liberation2
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6sql6-mysql qt6-multimedia-dev qt6-charts-dev
  qt6-translations-l10n
  mariadb-server mariadb-client
  libxlsxwriter-dev libminizip-dev libfreexl-dev libzint-dev libsodium-dev
  libcurl4-openssl-dev libmariadb-dev libsane-dev sane-utils
  breeze-icon-theme libqt6svg6
  xvfb xauth x11-utils xdotool imagemagick poppler-utils unzip python3
  zbar-tools python3-pyftpdlib python3-xlwt openbox
)

if [ "${TAVELMOR_WITH_OFFICE:-0}" = 1 ]; then
  PACKAGES+=(libreoffice-calc)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. As root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-Release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavelmor-ccache}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"

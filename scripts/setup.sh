#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Morvex2 need,
# when they are missing. Uses sudo unless it already runs as root.
# The windows are laid out for Arial's metrics: fonts-liberation2's Liberation
# Sans has them, and fontconfig gives it for "Arial". The tests also draw with
# DejaVu Sans (fonts-dejavu-core) as a font wider than Arial.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libpng-dev fonts-liberation2 fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev dpkg-dev file)
# lld lays out the code the editor runs at start together (cmake/start_order.cmake),
# which keeps some 500 kB of its code out of memory.
packages+=(lld)
# The Windows build: MinGW-w64 (POSIX threads), zlib for it, Wine to run the
# tests, Wine's headers (Qt's tablet support builds on them), Ninja, and what
# scripts/windows-qt.sh needs to fetch and unpack Debian's Qt source.
packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
           wine wine64 libwine-dev ninja-build googletest dpkg-dev xz-utils ca-certificates)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

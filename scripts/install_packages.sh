#!/usr/bin/env bash
# Installs the Debian packages that building, the assets and the tests need
# (Debian 12, as root). Quick when nothing is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake clang-format ninja-build g++ clang libclang-rt-14-dev pkg-config
  # libraries
  libglfw3-dev libfreetype-dev libopenal-dev libgl-dev libgl1-mesa-dri
  googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev libspng-dev
  # headless display, input and audio for the program and its tests
  xvfb xauth xdotool x11-utils libx11-dev libopenal1
  # asset makers and reference tools used by tests
  python3 python3-numpy imagemagick sox fluidsynth fluid-soundfont-gm fonts-liberation fonts-materialdesignicons-webfont
  fonts-dotgothic16
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages and not root: run as root or install them first." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi


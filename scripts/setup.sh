#!/usr/bin/env bash
# Installs every Debian package Tesmarin needs to build, test, benchmark and fuzz.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev
  zlib1g-dev liblzma-dev libjpeg62-turbo-dev libpng-dev libgif-dev
  libcairo2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  qt6-base-dev
  xvfb xauth xdotool x11-utils
  mediainfo gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-base-apps
  fonts-liberation2 fonts-dejavu-core libfreetype-dev libfontconfig-dev
  python3-numpy python3-pil
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

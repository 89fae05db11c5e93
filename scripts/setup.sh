#!/usr/bin/env bash
# Installs what building, playing and testing need, from Debian packages, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libncurses-dev zlib1g-dev libpng-dev
  libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  xvfb xdotool tmux imagemagick x11-utils procps
  desktop-file-utils appstream mandoc lintian dpkg-dev file)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

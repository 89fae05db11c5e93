#!/usr/bin/env bash
# Installs what building and playing need, from Debian packages, when missing; with no argument
# (or "test") also what the tests, the generator and the packaging checks need.
#   setup.sh [play|test]
set -euo pipefail

play=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libncurses-dev zlib1g-dev libpng-dev
  nlohmann-json3-dev libcpp-httplib-dev)
tests=(libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  xvfb xdotool tmux imagemagick x11-utils procps openbox x11-xkb-utils
  desktop-file-utils appstream mandoc lintian dpkg-dev binutils file time
  libsqlite3-dev libssl-dev chromium curl
  postgresql libpq-dev)

case "${1:-test}" in
play) packages=("${play[@]}") ;;
test) packages=("${play[@]}" "${tests[@]}") ;;
*)
  echo "usage: setup.sh [play|test]" >&2
  exit 2
  ;;
esac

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

#!/usr/bin/env bash
# Sets up what playing needs, builds the game and starts it in game/, passing on its arguments:
#   bash scripts/play.sh --scale 2 --mute
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" play
# A build folder the tests made is used as it is; a new one is made without the tests, whose
# libraries playing does not need.
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$root/build" -j "$(nproc)" --target fairway
cd "$root/game"
exec "$root/build/fairway" "$@"

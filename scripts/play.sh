#!/usr/bin/env bash
# Sets up, builds and starts the game in game/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target fairway
cd "$root/game"
exec "$root/build/fairway"

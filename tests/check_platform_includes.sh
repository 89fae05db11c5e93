#!/usr/bin/env bash
# SDL, SDL_mixer and ncurses stay behind the platform layer (and the sound effects' file).
set -euo pipefail
cd "$(dirname "$0")/../src"
strays=$(grep -rlE '#include *[<"](SDL|curses|ncurses|term)' . | grep -vE '^\./platform/|^\./assets/sound\.cpp$' || true)
if [ -n "$strays" ]; then
  echo "system headers outside the platform layer:"
  echo "$strays"
  exit 1
fi
echo "platform headers stay in place"

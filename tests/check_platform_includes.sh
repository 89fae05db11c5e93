#!/usr/bin/env bash
# SDL, SDL_mixer and the terminal's headers stay in the rooms docs/layers.txt names for them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"
allowed=$(awk '$1 == "system" { print $2 }' "$root/docs/layers.txt")
strays=""
for file in $(grep -rlE '#include *[<"](SDL|curses|ncurses|term)' . | sed 's#^\./##' | sort); do
  ok=0
  for prefix in $allowed; do
    case "$file" in "$prefix"*) ok=1 ;; esac
  done
  [ $ok -eq 1 ] || strays="$strays $file"
done
if [ -n "$strays" ]; then
  echo "system headers outside their rooms:$strays"
  exit 1
fi
echo "platform headers stay in their rooms"

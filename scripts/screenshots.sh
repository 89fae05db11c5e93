#!/usr/bin/env bash
# Makes the README's pictures from the real game under Xvfb: play, the explosion, the splash,
# and the high-score screen. Usage: bash scripts/screenshots.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fairway fairway_probe >/dev/null
export FAIRWAY_BIN=$build/fairway FAIRWAY_GAME=$root/game FAIRWAY_PROBE=$build/tests/e2e/fairway_probe
source "$root/tests/e2e/lib.sh"
out=$root/docs
mkdir -p "$out"

start_x
copy_game
art=$work/game/art

share_of() { "$FAIRWAY_PROBE" match "$1" "$2" "$3" "$4"; }
above() { awk -v s="$1" -v t="$2" 'BEGIN { exit !(s >= t) }'; }

# Raises the level with Page Up presses.
skip_levels() {
  local win=$1 count=$2
  for _ in $(seq "$count"); do hold_key "$win" Prior 0.08; sleep 0.05; done
}

# Plays until the wanted end screen shows, retrying runs; saves it as a PNG.
catch_end_screen() {
  local want=$1 levels=$2 file=$3 answer=$4
  for attempt in $(seq 12); do
    local win
    win=$(game_window)
    sleep 0.3
    skip_levels "$win" "$levels"
    local keys=(Up Down)
    local k=0
    for _ in $(seq 200); do
      xdotool keydown "${keys[$((k % 2))]}" 2>/dev/null || true
      sleep 0.15
      xdotool keyup "${keys[$((k % 2))]}" 2>/dev/null || true
      k=$((k + RANDOM % 2))
      capture "$win" "$work/shot.bmp" 2>/dev/null || break
      if above "$(share_of "$work/shot.bmp" "$art/gui/kaboom.bmp" 0 0)" 0.95; then
        [ "$want" = kaboom ] && { convert "$work/shot.bmp" "$file"; finish_run "$answer"; return 0; }
        break
      fi
      if above "$(share_of "$work/shot.bmp" "$art/gui/kersploosh.bmp" 0 208)" 0.95; then
        [ "$want" = kersploosh ] && { convert "$work/shot.bmp" "$file"; finish_run "$answer"; return 0; }
        break
      fi
      xdotool search --name '^Fairway Havoc$' >/dev/null 2>&1 || break
    done
    finish_run
    echo "attempt $attempt: no $want yet"
  done
  fail "no $want screen caught"
}

# From the end of a run to the table: a name if asked, then the answer (y by default).
finish_run() {
  local answer=${1:-y} named=""
  no_window_left
  for _ in $(seq 400); do
    if pane | grep -q "Play again?"; then
      send "$answer"
      return 0
    fi
    if [ -z "$named" ] && pane | grep -q "ENTER YOUR NAME"; then
      send "Bot" Enter
      named=1
    fi
    sleep 0.05
  done
  fail "the table never asked to play again"
}

start_game
win=$(game_window)
sleep 0.5
# The first course has no deep water and new columns take seconds to reach the cart.
skip_levels "$win" 2
hold_key "$win" Down 0.3
hold_key "$win" Right 0.8
sleep 0.4
capture "$win" "$work/play.bmp"
convert "$work/play.bmp" "$out/play.png"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Ace" Enter
wait_pane "Play again?"
pane > "$work/table.txt"
convert -background black -fill '#d0d0d0' -font DejaVu-Sans-Mono -pointsize 16 \
  "label:$(sed "s/%/%%/g" "$work/table.txt")" -bordercolor black -border 12 "$out/high-scores.png"
send y

catch_end_screen kaboom 24 "$out/explosion.png" y
catch_end_screen kersploosh 40 "$out/splash.png" n
wait_status >/dev/null
echo "pictures written to $out"

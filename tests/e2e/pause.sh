#!/usr/bin/env bash
# P pauses the real game: the window shows the last frame darkened with a word in the middle,
# nothing moves and the arrows do nothing; P resumes; Escape ends a paused run.
source "$(dirname "$0")/lib.sh"

start_x
copy_game
start_game
win=$(game_window)

# Brightest value (0..1) in a rectangle of a capture.
region_max() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -format '%[fx:maxima]' info:
}
brighter_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# The darkened page holds nothing above half brightness; the word is white.
paused_on() {
  local top word
  top=$(region_max "$1" 640 180 0 0)
  word=$(region_max "$1" 192 32 224 224)
  ! brighter_than "$top" 0.51 && brighter_than "$word" 0.99
}
# Captures into $2 until the window shows the paused page (or, with "resumed", no longer does).
wait_pause() {
  local window=$1 out=$2 want=${3:-paused}
  for _ in $(seq 100); do
    if capture "$window" "$out" 2>/dev/null; then
      if paused_on "$out"; then [ "$want" = paused ] && return 0; else [ "$want" = resumed ] && return 0; fi
    fi
    sleep 0.05
  done
  fail "the window never showed the $want page: top $(region_max "$out" 640 180 0 0), word $(region_max "$out" 192 32 224 224)"
}

wait_playing "$win"
hold_key "$win" p 0.2
wait_pause "$win" "$work/paused.bmp"

# The arrows are held long enough to move the cart far, were it not paused.
hold_key "$win" Down 0.5
capture "$win" "$work/still-paused.bmp"
cmp -s "$work/paused.bmp" "$work/still-paused.bmp" || fail "the paused window changed"

hold_key "$win" p 0.2
wait_pause "$win" "$work/resumed.bmp" resumed
top=$(region_max "$work/resumed.bmp" 640 180 0 0)
brighter_than "$top" 0.51 || fail "still dark after P again ($top)"

hold_key "$win" Pause 0.2
wait_pause "$win" "$work/paused-again.bmp"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
echo "pause passed"

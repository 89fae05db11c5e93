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

sleep 0.3
hold_key "$win" p 0.2
sleep 0.3
capture "$win" "$work/paused.bmp"
# The darkened page holds nothing above half brightness; the word is white.
top=$(region_max "$work/paused.bmp" 640 180 0 0)
word=$(region_max "$work/paused.bmp" 192 32 224 224)
brighter_than "$top" 0.51 && fail "the paused frame is not darkened ($top)"
brighter_than "$word" 0.99 || fail "no word in the middle of the paused frame ($word)"

hold_key "$win" Down 0.5
sleep 0.3
capture "$win" "$work/still-paused.bmp"
cmp -s "$work/paused.bmp" "$work/still-paused.bmp" || fail "the paused window changed"

hold_key "$win" p 0.2
sleep 0.3
capture "$win" "$work/resumed.bmp"
top=$(region_max "$work/resumed.bmp" 640 180 0 0)
brighter_than "$top" 0.51 || fail "still dark after P again ($top)"

hold_key "$win" Pause 0.2
sleep 0.3
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
echo "pause passed"

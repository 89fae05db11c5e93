#!/usr/bin/env bash
# On a screen larger than 1280x960, --scale 2 shows every game pixel as a 2x2 block. (Fullscreen
# needs a window manager to act on it, which the test's X server lacks: the window tests check it.)
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x 1920x1080
copy_game
start_game --scale 2
win=$(game_window)
# Until the course is drawn: the first page of a run is black.
lit=0
for _ in $(seq 100); do
  capture "$win" "$work/scaled.bmp" 2>/dev/null &&
    read -r lit _ <<<"$("$FAIRWAY_PROBE" lit "$work/scaled.bmp" 0 0 1280 960)"
  [ "$lit" -gt 600000 ] && break
  sleep 0.05
done
[ "$lit" -gt 600000 ] || fail "the window is mostly black ($lit pixels lit)"
read -r width height mixed <<<"$("$FAIRWAY_PROBE" blocks "$work/scaled.bmp" 2)"
[ "$width x $height" = "1280 x 960" ] || fail "the window is $width x $height, not 1280 x 960"
[ "$mixed" -eq 0 ] || fail "$mixed 2x2 blocks are not of one colour"

hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
echo "scaled passed"

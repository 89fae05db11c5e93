#!/usr/bin/env bash
# The volume heard: SDL's disk audio driver writes what the game plays. The level-up sound, at
# full volume and after four steps down (60 %), peaks at 60 % of its height; the keypad's minus
# steps too. The step is said on screen.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"

start_x
copy_game

# One launch: the keys given, then a level skip, whose sound is then the loudest thing played.
level_up_peak() {
  rm -f "$work/status" "$work/audio.raw" "$work/game/hiscore.txt"
  start_game --scale 1
  local win
  win=$(game_window)
  wait_playing "$win"
  for key in "$@"; do hold_key "$win" "$key" 0.1; done
  [ $# -eq 0 ] || wait_notice "$win" "VOLUME 60%"
  hold_key "$win" Prior 0.25
  wait_level_2 "$win"
  sleep 1
  hold_key "$win" Escape 0.25
  wait_pane "ENTER YOUR NAME" >/dev/null
  send Enter
  wait_pane "Play again?" >/dev/null
  send n
  wait_status >/dev/null
  tm kill-server 2>/dev/null || true
  "$FAIRWAY_PROBE" loud "$work/audio.raw"
}

full=$(level_up_peak)
rm -rf "$XDG_CONFIG_HOME"
lowered=$(level_up_peak minus minus KP_Subtract minus)
[ "$full" -gt 1000 ] || fail "the level-up sound was not heard ($full)"
# The mixer has 128 steps: 60 % is 77 of them, 0.60 of the full height.
awk -v f="$full" -v l="$lowered" 'BEGIN { r = l / f; exit !(r > 0.55 && r < 0.65) }' ||
  fail "at 60 % the peak is $lowered against $full at full volume"
echo "volume passed: peak $full at 100 %, $lowered at 60 %"

#!/usr/bin/env bash
# A player's whole session: a level skip, the high-score entry, a second run, quitting.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game
start_game
win=$(game_window)
wait_playing "$win"
hold_key "$win" Prior 0.25
wait_level_2 "$win" "" "$work/levelup.bmp"
art="$work/game/art"

# The HUD: level 2, score 2000, digits 30 px apart at y 449.
check_at() {
  local sprite=$1 x=$2 y=$3 what=$4 share
  share=$("$FAIRWAY_PROBE" match "$work/levelup.bmp" "$sprite" "$x" "$y")
  awk -v s="$share" 'BEGIN { exit !(s >= 0.9) }' || fail "$what: only $share of its pixels at ($x, $y)"
}
check_at "$art/gui/n2.bmp" 550 449 "level digit 2"
check_at "$art/gui/n2.bmp" 144 449 "score digit 2"
for i in 1 2 3; do check_at "$art/gui/n0.bmp" $((144 + 30 * i)) 449 "score digit 0 #$i"; done
check_at "$art/gui/level.bmp" 430 449 "level label"
check_at "$art/gui/score.bmp" 4 449 "score label"

# The level-up banner, centred with the extra pixel to the right and below.
size=$(identify -format '%w %h' "$art/gui/levelup.bmp")
bw=${size% *}
bh=${size#* }
check_at "$art/gui/levelup.bmp" $((320 - bw / 2)) $((240 - bh / 2)) "level-up banner"

# The frame counter: white text on black cells in the top-left corner.
top_left=$(convert "$work/levelup.bmp" -crop 40x8+0+0 +repage -format '%[fx:maxima.r*255] %[fx:minima.r*255]' info:)
[ "$top_left" = "255 0" ] || fail "no frame counter text at the top left ($top_left)"

hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
[ "$(pane | sed -n 12p | sed 's/ *$//')" = "ENTER YOUR NAME" ] || fail "ENTER YOUR NAME is not on row 12"
send "Tester" Enter
wait_pane "Play again?"
# Every run opens the sound device afresh, which starts the disk driver's file anew.
cp "$work/audio.raw" "$work/first-run.raw"
pane | grep -q '^Tester  *2000$' || fail "the redrawn table lacks the new row"
send y
win=$(game_window)
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"

expected=$(printf '%s\r\n' Niblick 250000 Sandwedge 200000 Albatross 150000 Greenskeepers 100000 \
  Lob 50000 Birdie 25000 Eagle 12500 Hazardous 6250 Mulligan 3125 Tester 2000 | od -c)
[ "$(od -c "$work/game/hiscore.txt")" = "$expected" ] || fail "hiscore.txt differs: $(od -c "$work/game/hiscore.txt" | tail -5)"

peak=$("$FAIRWAY_PROBE" loud "$work/first-run.raw")
[ "$peak" -gt 1000 ] || fail "the mixed sound is silent (peak $peak)"
echo "play-through passed (sound peak $peak)"

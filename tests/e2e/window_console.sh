#!/usr/bin/env bash
# The high-score table in the game window, as a desktop launcher starts the game (standard
# input on /dev/null, then closed): the table drawn in the window, a name typed into it, y and
# a second run in the same window, n; and closing the window at the name. The window is at
# scale 2: the grid across its top at twice the size, and below it the run's score and level in
# the HUD's pictures, with the answers at "Play again?".
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"
: "${FAIRWAY_CLOSE:?path to the window closer}"

start_x 1600x1200
copy_game
export HOME="$work/home" XDG_DATA_HOME="$work/xdg"
mkdir -p "$HOME"

# The window at scale 2, captured whole; the lib's sprite checks get it at 1x, every 2 x 2 block
# of the window one page pixel.
whole() { timeout 10 import -window "$1" "BMP3:$2"; }
capture() { whole "$1" "$2.whole" && convert "$2.whole" -sample 50% "BMP3:$2"; }

window_scale=2

# The line of answers below the grid, as the window shows it.
answers() {
  whole "$1" "$work/answers.bmp"
  "$FAIRWAY_WINDOW_TEXT" "$work/answers.bmp" --line $((2 * 120)) $((2 * 452)) 4 25
}

# The run's score line below the grid, in the pack's own HUD pictures (1x page coordinates).
check_score_line() {
  local score=$1 level=$2 art="$work/game/art" x i
  capture "$win" "$work/line.bmp"
  match() {
    awk -v s="$("$FAIRWAY_PROBE" match "$work/line.bmp" "$1" "$2" 410)" 'BEGIN { exit !(s >= 0.9) }' ||
      fail "$(basename "$1") not at ($2, 410) below the table"
  }
  match "$art/gui/score.bmp" 4
  match "$art/gui/level.bmp" 430
  for ((i = 0; i < ${#score}; i++)); do match "$art/gui/n${score:i:1}.bmp" $((144 + 30 * i)); done
  match "$art/gui/n$level.bmp" 550
}

start_detached --console window </dev/null
win=$(game_window)
# The window bears the pack's icon, 64 px, its magenta corner clear.
read -r icon_w icon_h corner < <(xprop -id "$win" -notype 32c _NET_WM_ICON |
  sed 's/^[^=]*= *//' | awk -F', *' '{ print $1, $2, $3 }')
[ "$icon_w $icon_h" = "64 64" ] || fail "no 64 px icon on the window: ${icon_w:-none} ${icon_h:-}"
[ "$corner" -lt $((1 << 24)) ] || fail "the icon's corner is not clear: $corner"
skip_a_level_and_quit "$win"
wait_row "$win" 12 "ENTER YOUR NAME"
rows=$(window_rows "$win")
[ "$(sed -n 1p <<<"$rows")" = "Niblick        250000" ] || fail "row 1: $(sed -n 1p <<<"$rows")"
[ "$(sed -n 9p <<<"$rows")" = "Mulligan       3125" ] || fail "row 9: $(sed -n 9p <<<"$rows")"
[ "$(sed -n 13,50p <<<"$rows" | tr -d '\n')" = "" ] || fail "text below the prompt"
[ "$(xdotool getwindowgeometry "$win" | grep -o '[0-9]*x[0-9]*$')" = 1280x960 ] || fail "not at scale 2"
check_score_line 2000 2
[ "$(answers "$win")" != "y: play again     n: quit" ] || fail "the answers before the question"

# Latin-1 letters show with their own glyphs (the cursor reads as "_"); Backspace takes a
# whole character.
typed "$win" "Zoëx"
wait_row "$win" 10 "Zoëx_"
xdotool key --delay 120 BackSpace BackSpace
wait_row "$win" 10 "Zo_"
typed "$win" "ë"
wait_row "$win" 10 "Zoë_"
xdotool key Return
wait_row "$win" 12 "Play again?"
[ "$(answers "$win")" = "y: play again     n: quit" ] || fail "no answers below: $(answers "$win")"
check_score_line 2000 2
grep -qE '^Zoë +2000$' <<<"$(window_rows "$win" | sed -n 10p)" || fail "no new row in the table"
typed "$win" "y"
# The same window carries the second run.
for _ in $(seq 60); do
  [ "$(window_rows "$win" | sed -n 12p)" != "Play again?" ] && break
  sleep 0.1
done
[ "$(xdotool search --name '^Fairway Havoc$' | head -n 1)" = "$win" ] || fail "a new window for the second run"
wait_playing "$win"
hold_key "$win" Escape 0.25
wait_row "$win" 12 "Play again?"
typed "$win" "n"
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
no_window_left

expected=$(printf '%s\r\n' Niblick 250000 Sandwedge 200000 Albatross 150000 Greenskeepers 100000 \
  Lob 50000 Birdie 25000 Eagle 12500 Hazardous 6250 Mulligan 3125 Zoë 2000 | od -c)
[ "$(od -c "$work/game/hiscore.txt")" = "$expected" ] || fail "hiscore.txt differs: $(od -c "$work/game/hiscore.txt" | tail -5)"
[ ! -e "$XDG_DATA_HOME" ] || fail "a table under XDG_DATA_HOME for a game started in its folder"

# Standard input closed, the console left to choose: the window again. Closing it at the name
# ends the input: the row is kept with an empty name, and the game ends.
rm "$work/game/hiscore.txt"
start_detached <&-
win=$(game_window)
skip_a_level_and_quit "$win"
wait_row "$win" 12 "ENTER YOUR NAME"
typed "$win" "Half"
wait_row "$win" 10 "Half_"
"$FAIRWAY_CLOSE" "$win"
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status") after the window was closed"
no_window_left
expected=$(printf '%s\r\n' Niblick 250000 Sandwedge 200000 Albatross 150000 Greenskeepers 100000 \
  Lob 50000 Birdie 25000 Eagle 12500 Hazardous 6250 Mulligan 3125 "" 2000 | od -c)
[ "$(od -c "$work/game/hiscore.txt")" = "$expected" ] || fail "after the close, hiscore.txt differs: $(od -c "$work/game/hiscore.txt" | tail -5)"
echo "window console passed"

#!/usr/bin/env bash
# A name beyond ASCII in a UTF-8 terminal: typed, corrected with Backspace, shown as typed and
# lined up by its width, kept in the file as its UTF-8 bytes.
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8
start_x
copy_game
printf 'Zoe\r\n3000\r\n' >"$work/game/hiscore.txt"
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 \
   DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS '$FAIRWAY_BIN'; echo \$? > '$work/status'; sleep 600"
win=$(game_window)
wait_playing "$win"
# Page Up: level 2 and a score of 2000, which enters below Zoe.
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
# The second character typed is taken back whole: two bytes, one cell.
send -l "Zoëé"
send BSpace
wait_pane_row 2 "Zoë"
send Enter
wait_pane "Play again?"
[ "$(pane | sed -n 1p | sed 's/ *$//')" = "Zoe  3000" ] || fail "row 1: $(pane | sed -n 1p)"
[ "$(pane | sed -n 2p | sed 's/ *$//')" = "Zoë  2000" ] || fail "row 2 not lined up: $(pane | sed -n 2p)"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"

printf 'Zoe\r\n3000\r\nZo\xc3\xab\r\n2000\r\n' >"$work/expected"
cmp -n "$(stat -c %s "$work/expected")" "$work/expected" "$work/game/hiscore.txt" ||
  fail "hiscore.txt starts $(head -c 40 "$work/game/hiscore.txt" | od -c)"
echo "utf8 names passed"

#!/usr/bin/env bash
# The terminal resized while the high-score table is shown, to less than the table and back:
# the table, the prompt and the name typed so far come back whole, typing goes on, and after a
# resize at "Play again?" the question is there again and its answer counts. In a UTF-8
# terminal, with a letter beyond ASCII in the name.
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8
start_x
copy_game
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 '$FAIRWAY_BIN'; echo \$? > '$work/status'; \
   stty -a > '$work/stty'; sleep 600"
win=$(game_window)
wait_playing "$win"
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send -l "Zö"
wait_pane_row 10 "Zö"

tm resize-window -t game -x 60 -y 8
wait_pane_row 8 "Hazardous      6250"
tm resize-window -t game -x 80 -y 50
wait_pane_row 12 "ENTER YOUR NAME"
wait_pane_row 9 "Mulligan       3125"
wait_pane_row 10 "Zö"
send "e" Enter
wait_pane_row 12 "Play again?"
wait_pane_row 10 "Zöe            2000"

tm resize-window -t game -x 30 -y 5
wait_pane_row 5 "Lob            50000"
tm resize-window -t game -x 80 -y 50
wait_pane_row 12 "Play again?"
wait_pane_row 10 "Zöe            2000"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
for flag in icanon echo icrnl opost isig; do
  grep -qE "(^| )$flag( |$)" "$work/stty" || fail "terminal left without $flag: $(cat "$work/stty")"
done
tr -d '\r' <"$work/game/hiscore.txt" | paste - - | grep -qx "$(printf 'Z\xc3\xb6e\t2000')" ||
  fail "hiscore.txt lacks the row Zöe 2000: $(od -c "$work/game/hiscore.txt" | tail -5)"
echo "resized table passed"

#!/usr/bin/env bash
# Ctrl+C at the high-score screen ends the program and leaves the terminal usable.
# (The pane's shell catches SIGINT itself so that it lives on to record what followed.)
source "$(dirname "$0")/lib.sh"

start_x
copy_game
tm new-session -d -x 80 -y 50 -s game \
  "trap true INT; cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN'; echo \$? > '$work/status'; stty -a > '$work/stty'; sleep 600"
win=$(game_window)
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send C-c
status=$(wait_status)
[ "$status" = 130 ] || fail "exit status $status, not that of SIGINT"
for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
for flag in icanon echo icrnl opost isig; do
  grep -qE "(^| )$flag( |$)" "$work/stty" || fail "terminal left without $flag: $(cat "$work/stty")"
done
echo "interrupt passed"

#!/usr/bin/env bash
# The window killed by the window system in the middle of a run: the X connection is lost, and
# the game ends at once with status 0, a line on stderr and the terminal as it was.
source "$(dirname "$0")/lib.sh"

start_x
copy_game
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN' 2> '$work/stderr'; \
   echo \$? > '$work/status'; stty -a > '$work/stty'; sleep 600"
win=$(game_window)
wait_playing "$win"
xdotool windowkill "$win"
status=$(wait_status)
[ "$status" = 0 ] || fail "exit status $status; stderr: $(cat "$work/stderr")"
grep -q "^Fairway Havoc: the X connection was lost" "$work/stderr" || fail "stderr: $(cat "$work/stderr")"
for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
for flag in icanon echo icrnl opost isig; do
  grep -qE "(^| )$flag( |$)" "$work/stty" || fail "terminal left without $flag: $(cat "$work/stty")"
done
echo "x connection lost passed"

#!/usr/bin/env bash
# Ctrl+C or SIGTERM ends the program, during play (the window open, the terminal not yet taken
# by the table) as at the high-score screen: the status is that of the signal, the terminal is
# left usable and no window stays; a run ended so has no table written.
# (The pane's shell catches SIGINT itself so that it lives on to record what followed.)
source "$(dirname "$0")/lib.sh"

start_x
copy_game
base_sock=$sock
for case in "play INT" "play TERM" "table INT" "table TERM"; do
  read -r where signal <<<"$case"
  # A server of its own each time, as the last one may still be going down.
  sock="$base_sock$where$signal"
  rm -f "$work/status" "$work/stty" "$work/game/hiscore.txt"
  tm new-session -d -x 80 -y 50 -s game \
    "trap true INT; cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN'; \
     echo \$? > '$work/status'; stty -a > '$work/stty'; sleep 600"
  win=$(game_window)
  wait_playing "$win"
  if [ "$where" = table ]; then
    hold_key "$win" Escape 0.25
    no_window_left
    wait_pane "Play again?"
  fi
  if [ "$signal" = INT ]; then
    send C-c
  else
    shell=$(tm display -p -t game '#{pane_pid}')
    game=$(pgrep -P "$shell" | head -n 1)
    [ -n "$game" ] || fail "$case: no game process under the pane's shell"
    kill -s TERM "$game"
  fi
  status=$(wait_status)
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$case: exit status $status, not that of SIG$signal"
  for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  for flag in icanon echo icrnl opost isig; do
    grep -qE "(^| )$flag( |$)" "$work/stty" || fail "$case: terminal left without $flag: $(cat "$work/stty")"
  done
  no_window_left
  [ "$where" = table ] || [ ! -e "$work/game/hiscore.txt" ] || fail "$case: a table was written"
  echo "$case: status $status, terminal sane"
  tm kill-server 2>/dev/null || true
done
echo "interrupt passed"

#!/usr/bin/env bash
# A fault or an abort at the high-score screen still ends the game as it would have, and the
# terminal is left as it was (a sanitizer may report the signal and exit with its own status).
source "$(dirname "$0")/lib.sh"

start_x
copy_game
base_sock=$sock
for name in SEGV BUS FPE ILL ABRT; do
  # A server of its own each time: a new session on a socket whose server is still going down
  # is refused now and then.
  sock="$base_sock$name"
  rm -f "$work/status" "$work/stty"
  tmux -L "$sock" new-session -d -x 80 -y 50 -s game \
    "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN'; echo \$? > '$work/status'; \
     stty -a > '$work/stty'; sleep 600"
  win=$(game_window)
  sleep 0.3
  hold_key "$win" Escape 0.25
  no_window_left
  wait_pane "Play again?"
  shell=$(tmux -L "$sock" display -p -t game '#{pane_pid}')
  game=$(pgrep -P "$shell" | head -n 1)
  [ -n "$game" ] || fail "$name: no game process under the pane's shell"
  kill -s "$name" "$game"
  status=$(wait_status)
  [ "$status" != 0 ] || fail "$name: exit status 0"
  for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  for flag in icanon echo icrnl opost isig; do
    grep -qE "(^| )$flag( |$)" "$work/stty" || fail "$name: terminal left without $flag: $(cat "$work/stty")"
  done
  echo "SIG$name: status $status, terminal sane"
  tmux -L "$sock" kill-server 2>/dev/null || true
done
echo "fatal signals passed"

#!/usr/bin/env bash
# A fault or an abort at the high-score screen still ends the game as it would have, and the
# terminal is left as it was: the status is that of death by the signal. In the sanitizer build
# (FAIRWAY_SANITIZED=1) its handlers may report a fault and end the program their own way.
source "$(dirname "$0")/lib.sh"

# ASan's own ending: abort_on_error makes it SIGABRT's, else its exit code (1 unless set).
sanitizer_status() {
  local options
  options=$(tr ':' '\n' <<<"${ASAN_OPTIONS:-}")
  if grep -qxE 'abort_on_error=(1|true)' <<<"$options"; then
    echo $((128 + $(kill -l ABRT)))
  else
    grep -oxE 'exitcode=[0-9]+' <<<"$options" | tail -n 1 | cut -d= -f2 | grep . || echo 1
  fi
}

start_x
copy_game
base_sock=$sock
for name in SEGV BUS FPE ILL ABRT; do
  # A server of its own each time: a new session on a socket whose server is still going down
  # is refused now and then.
  sock="$base_sock$name"
  rm -f "$work/status" "$work/stty"
  tm new-session -d -x 80 -y 50 -s game \
    "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN'; echo \$? > '$work/status'; \
     stty -a > '$work/stty'; sleep 600"
  win=$(game_window)
  wait_playing "$win"
  hold_key "$win" Escape 0.25
  no_window_left
  wait_pane "Play again?"
  shell=$(tm display -p -t game '#{pane_pid}')
  game=$(pgrep -P "$shell" | head -n 1)
  [ -n "$game" ] || fail "$name: no game process under the pane's shell"
  kill -s "$name" "$game"
  status=$(wait_status)
  if [ "$status" != $((128 + $(kill -l "$name"))) ]; then
    [ "${FAIRWAY_SANITIZED:-0}" = 1 ] && [ "$status" = "$(sanitizer_status)" ] ||
      fail "$name: exit status $status, not that of SIG$name"
  fi
  for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  for flag in icanon echo icrnl opost isig; do
    grep -qE "(^| )$flag( |$)" "$work/stty" || fail "$name: terminal left without $flag: $(cat "$work/stty")"
  done
  echo "SIG$name: status $status, terminal sane"
  tm kill-server 2>/dev/null || true
done
echo "fatal signals passed"

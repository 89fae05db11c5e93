#!/usr/bin/env bash
# A 100 KB paste of many lines at the terminal's name prompt leaves "Play again?" answering at
# once: pasted in brackets it is text for the name, and without them what follows the name's
# line is read away in one go and flushed before the question.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game
table="$work/game/hiscore.txt"
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$table"
cp "$table" "$work/old-table"
# No lower-case letter at all, so that nothing in it could answer.
for i in $(seq 2500); do printf 'PASTED LINE %05d ABCDEFGHIJKLM 0123456789\n' "$i"; done > "$work/paste"
[ "$(stat -c %s "$work/paste")" -ge 100000 ] || fail "the paste is too small"

# $1: the options of paste-buffer.
paste_then_answer() {
  cp "$work/old-table" "$table"
  rm -f "$work/status"
  start_game
  tm load-buffer -b big "$work/paste"
  local win
  win=$(game_window)
  wait_playing "$win"
  hold_key "$win" Escape 0.25
  no_window_left
  wait_pane "ENTER YOUR NAME"
  tm paste-buffer $1 -b big -t game
  send Enter
  wait_pane "Play again?" 600
  send n
  for _ in $(seq 60); do
    [ -s "$work/status" ] && break
    sleep 0.05
  done
  [ -s "$work/status" ] || fail "paste-buffer $1: \"n\" went unanswered for 3 s"
  [ "$(cat "$work/status")" = 0 ] || fail "paste-buffer $1: exit status $(cat "$work/status")"
  head -n 1 "$table" | grep -q '^PASTED LINE 00001' || fail "paste-buffer $1: name $(head -c 40 "$table")"
  tm kill-session -t game 2>/dev/null || true
}

paste_then_answer -p
paste_then_answer ""
echo "paste at the prompt passed"

#!/usr/bin/env bash
# The terminal goes away at the high-score screen.
# - With a hang-up (the pane closed while the empty name is saved): the signal waits for the
#   save, so the table is whole and no new file is left, and then ends the game.
# - Without one (the game in a session of its own, its pane killed), at either prompt: the end
#   of input is an empty name and "n"; the table is saved and the status is 0.
source "$(dirname "$0")/lib.sh"

start_x
copy_game
table="$work/game/hiscore.txt"
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$table"
cp "$table" "$work/old-table"

# The pane's shell outlives a hang-up, to record how the game ended.
cat > "$work/run.sh" <<EOF
trap '' HUP
cd '$work/game'
DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS \
  FAIRWAY_TEST_SAVE_DELAY_MS=\${SAVE_DELAY:-0} '$FAIRWAY_BIN'
echo \$? > '$work/status'
EOF

# $1: what starts the game's shell in the pane; then plays a run to the name prompt.
play_to_table() {
  rm -f "$work/status"
  tm new-session -d -x 80 -y 50 -s game "$1 sh '$work/run.sh'; sleep 600"
  local win
  win=$(game_window)
  wait_playing "$win"
  hold_key "$win" Escape 0.25
  no_window_left
  wait_pane "ENTER YOUR NAME"
}

no_temporary_left() {
  local left
  left=$(find "$work/game" -maxdepth 1 -name 'hiscore.txt.*')
  [ -z "$left" ] || fail "$1: left behind: $left"
}

# Nine old rows under the run's row with no name: the table the save writes.
holds_run_row() {
  [ "$(grep -c '^Old' "$table")" = 9 ] && [ "$(head -c2 "$table" | od -An -c | tr -d ' ')" = '\r\n' ]
}

# The input's end and the signal come together: the game dies before its save (the old table)
# or, mostly, in its middle, which a long save makes likely; then the new table is whole.
saved=0
for attempt in 1 2 3; do
  cp "$work/old-table" "$table"
  play_to_table "SAVE_DELAY=400"
  tm kill-session -t game
  status=$(wait_status)
  [ "$status" = 129 ] || fail "hang-up $attempt: exit status $status, not that of SIGHUP"
  no_temporary_left "hang-up $attempt"
  if holds_run_row; then
    saved=$((saved + 1))
  else
    cmp -s "$table" "$work/old-table" || fail "hang-up $attempt: table $(od -c "$table" | head)"
  fi
done
echo "hang-ups in the middle of the save: $saved of 3"
# A game that drops the save at a hang-up keeps the old table every time.
[ "$saved" -ge 1 ] || fail "no hang-up kept the new table: the save was never waited for"

cp "$work/old-table" "$table"
play_to_table setsid
tm kill-session -t game
[ "$(wait_status)" = 0 ] || fail "no terminal at the name: exit status $(cat "$work/status")"
holds_run_row || fail "no terminal at the name: table $(od -c "$table" | head)"
no_temporary_left "no terminal at the name"

cp "$work/old-table" "$table"
play_to_table setsid
send "Ann" Enter
wait_pane "Play again?"
tm kill-session -t game
[ "$(wait_status)" = 0 ] || fail "no terminal at play again: exit status $(cat "$work/status")"
grep -q '^Ann' "$table" || fail "no terminal at play again: the name was not kept"
no_temporary_left "no terminal at play again"
echo "hang-ups passed"

#!/usr/bin/env bash
# A session played for a board: the real game with --board, a level skip, Escape, the table,
# and then the verdict of a real board on the terminal, the cached recording gone after it.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_BOARD_BIN:?path to fairway-board}"

export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
"$FAIRWAY_BOARD_BIN" --listen 127.0.0.1:0 --store "$work/board.sqlite" --data "$FAIRWAY_GAME" \
  --workers 1 >"$work/board.out" 2>"$work/board.err" &
board=$!
trap 'kill $board 2>/dev/null; cleanup' EXIT
for _ in $(seq 300); do
  grep -q '^listening on ' "$work/board.out" 2>/dev/null && break
  sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$work/board.out")
[ -n "$url" ] || fail "the board did not start: $(cat "$work/board.err")"

start_x
copy_game
start_game --console terminal --board "$url" --player Tester
win=$(game_window)
wait_playing "$win"
ls "$XDG_CACHE_HOME"/fairway-havoc/session-*.rec >/dev/null 2>&1 || fail "no recording in the cache"
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Tester" Enter
wait_pane "Play again?"
send n
wait_pane "run 1: verified, score 2000, rank 1 of 1"
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
! ls "$XDG_CACHE_HOME"/fairway-havoc/session-*.rec >/dev/null 2>&1 ||
  fail "the cached recording is still there after its verdict"
echo "the played session was verified by the board"

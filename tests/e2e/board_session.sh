#!/usr/bin/env bash
# A session played for a board: the real game with --board, a level skip, Escape, the table,
# and then the verdict of a real board on the terminal, the cached recording gone after it.
# Played in the window console, as a launcher starts the game, the verdict shows in the window,
# which stays until a key, or for 10 s.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_BOARD_BIN:?path to fairway-board}"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"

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
wait_pane "run 1: verified, score 2000, rank 1 of 1" 1200
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
! ls "$XDG_CACHE_HOME"/fairway-havoc/session-*.rec >/dev/null 2>&1 ||
  fail "the cached recording is still there after its verdict"

# One run in the window console to "Play again?", answered n, and its verdict in the window:
# rank $1 of as many.
play_in_window() {
  start_detached --board "$url" </dev/null
  win=$(game_window)
  skip_a_level_and_quit "$win"
  # 2000 ties the table's last row, which keeps its place: no name is asked for.
  wait_row "$win" 12 "Play again?"
  typed "$win" n
  # The board replays the session first: a sanitizer build on a busy machine takes its time.
  wait_row "$win" 1 "run 1: verified, score 2000, rank $1 of $1" 600
}

play_in_window 2
[ "$(window_rows "$win" | sed -n 3p)" = "Press a key." ] || fail "no key asked for: $(window_rows "$win" | head -n 5)"
sleep 1
[ ! -s "$work/status" ] || fail "the window went before a key, status $(cat "$work/status")"
# A real key (XTEST): one sent to the window by id fails when it closes before the release.
hold_key "$win" space 0.1
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status") after the key"
no_window_left
grep -q "^run 1: verified, score 2000, rank 2 of 2$" "$work/stdout" || fail "the verdict not on stdout too"

play_in_window 3
shown=$(date +%s)
sleep 6
[ ! -s "$work/status" ] || fail "the window went before its 10 s"
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status") after the wait"
no_window_left
[ $(($(date +%s) - shown)) -le 14 ] || fail "the window stayed longer than 10 s"
! ls "$XDG_CACHE_HOME"/fairway-havoc/session-*.rec >/dev/null 2>&1 ||
  fail "a cached recording is still there after its verdict"
echo "the played sessions were verified by the board, on the terminal and in the window"

#!/usr/bin/env bash
# Writes that cannot be made are errors, not deaths. Under a file-size limit of 0 the save fails
# and keeps the old table, "Play again?" comes, the terminal stays sane and the status is 0.
# With standard output a pipe that its reader closed, the game still ends with status 0.
source "$(dirname "$0")/lib.sh"

start_x
copy_game
# Ten rows below any score, so that the run enters the table and a name is typed.
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$work/game/hiscore.txt"
cp "$work/game/hiscore.txt" "$work/old-table"

# The limit only for the game, so that the test's own files are written.
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && (ulimit -f 0; DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy \
   DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS exec '$FAIRWAY_BIN'); \
   echo \$? > '$work/status'; stty -a > '$work/stty'; sleep 600"
win=$(game_window)
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Zed" Enter
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status") under ulimit -f 0"
for _ in $(seq 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
for flag in icanon echo icrnl opost isig; do
  grep -qE "(^| )$flag( |$)" "$work/stty" || fail "terminal left without $flag: $(cat "$work/stty")"
done
cmp -s "$work/game/hiscore.txt" "$work/old-table" || fail "the old table was not kept"
leftovers=$(find "$work/game" -maxdepth 1 -name 'hiscore.txt.*')
[ -z "$leftovers" ] || fail "left behind: $leftovers"
tm kill-server 2>/dev/null || true

# The reader of standard output takes one byte and goes; input comes only after it has gone, so
# that the screens after it are written into a closed pipe.
rm -f "$work/status"
mkfifo "$work/input"
(
  cd "$work/game" && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy "$FAIRWAY_BIN" < "$work/input" |
    { head -c1 > "$work/first-byte"; touch "$work/reader-gone"; }
  echo "${PIPESTATUS[0]}" > "$work/status"
) &
exec 7> "$work/input"
# Only now, so that the game does not inherit it: a game that died must not end this script.
trap '' PIPE
win=$(game_window)
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
for _ in $(seq 200); do [ -e "$work/reader-gone" ] && break; sleep 0.05; done
[ -e "$work/reader-gone" ] || fail "the high-score screen never reached standard output"
# The name and the answer in one write: what the name's line does not take is the answer's.
printf 'Zed\nn' >&7 || true
exec 7>&-
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status") with standard output closed"
echo "file limits passed"

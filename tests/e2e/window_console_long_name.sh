#!/usr/bin/env bash
# A name of 3,200 characters typed into the window console keeps to its own row, scrolling
# there, and never covers the table; the whole name is kept in the file.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game

start_detached --console window </dev/null
win=$(game_window)
# A level skip is worth 2000: row 10 of the default table.
skip_a_level_and_quit "$win"
for _ in $(seq 60); do
  [ "$(window_rows "$win" | sed -n 12p)" = "ENTER YOUR NAME" ] && break
  sleep 0.1
done
before=$(window_rows "$win")
name=$(printf 'abcdefghij%.0s' $(seq 320))
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool type --delay 1 "$name"
# Typed whole: the row shows the name's end and the cursor.
for _ in $(seq 100); do
  [ "$(window_rows "$win" | sed -n 10p)" = "${name: -79}_" ] && break
  sleep 0.1
done
after=$(window_rows "$win")
[ "$(sed -n 10p <<<"$after")" = "${name: -79}_" ] || fail "the name's row: $(sed -n 10p <<<"$after")"
for row in $(seq 1 50); do
  [ "$row" = 10 ] && continue
  [ "$(sed -n "${row}p" <<<"$after")" = "$(sed -n "${row}p" <<<"$before")" ] ||
    fail "row $row changed while the name was typed: $(sed -n "${row}p" <<<"$after")"
done
xdotool key Return
for _ in $(seq 60); do
  [ "$(window_rows "$win" | sed -n 12p)" = "Play again?" ] && break
  sleep 0.1
done
xdotool type n
[ "$(wait_status)" = 0 ] || fail "exit status $(cat "$work/status")"
sed -n 19p "$work/game/hiscore.txt" | tr -d '\r' | grep -qx "$name" || fail "the whole name was not kept"
echo "window console long name passed"

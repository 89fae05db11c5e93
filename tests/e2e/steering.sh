#!/usr/bin/env bash
# A held arrow key moves the cart; closing the window ends the run like Escape.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"
: "${FAIRWAY_CLOSE:?path to the close-window tool}"

start_x
copy_game
start_game
win=$(game_window)
art="$work/game/art"

# The cart's row on a capture: the best match of any of its pictures in the left columns.
cart_row() {
  local file=$1 best="" bestShare=0 line
  for sprite in "$art"/cart0.bmp "$art"/cart1.bmp "$art"/cartdn0.bmp "$art"/cartdn1.bmp; do
    [ -f "$sprite" ] || continue
    line=$("$FAIRWAY_PROBE" find "$file" "$sprite" 0 0 0 432)
    read -r _ y share <<<"$line"
    if awk -v s="$share" -v b="$bestShare" 'BEGIN { exit !(s > b) }'; then
      best=$y
      bestShare=$share
    fi
  done
  awk -v s="$bestShare" 'BEGIN { exit !(s >= 0.8) }' || fail "no cart found on $file ($bestShare)"
  echo "$best"
}

wait_playing "$win"
capture "$win" "$work/before.bmp"
before=$(cart_row "$work/before.bmp")
[ "$before" -eq 216 ] || fail "the cart starts at row $before, not 216"
hold_key "$win" Down 0.3
# The last frames of the hold may reach the window a little after the release.
for _ in $(seq 20); do
  capture "$win" "$work/after.bmp"
  after=$(cart_row "$work/after.bmp")
  [ "$after" -gt $((before + 40)) ] && break
  sleep 0.05
done
[ "$after" -gt $((before + 40)) ] || fail "holding Down moved the cart from $before to $after only"

"$FAIRWAY_CLOSE" "$win"
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
echo "steering passed (cart row $before -> $after)"

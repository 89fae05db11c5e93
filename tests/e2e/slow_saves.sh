#!/usr/bin/env bash
# Six games end together and every save is slow: each waits its turn for the lock, says
# "saving..." while it waits, and merges its row, so that all six rows are kept.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_CLOSE:?path to the window closer}"

start_x
copy_game
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$work/game/hiscore.txt"

for i in 1 2 3 4 5 6; do
  printf 'Player%d\nn' "$i" > "$work/answers$i"
  (cd "$work/game" && SDL_AUDIODRIVER=dummy FAIRWAY_TEST_SAVE_DELAY_MS=700 "$FAIRWAY_BIN" \
    <"$work/answers$i" >"$work/stdout$i" 2>"$work/stderr$i"
    echo $? >"$work/status$i") &
done
for _ in $(seq 200); do
  [ "$(xdotool search --name '^Fairway Havoc$' 2>/dev/null | wc -l)" -ge 6 ] && break
  sleep 0.05
done
windows=$(xdotool search --name '^Fairway Havoc$')
[ "$(echo "$windows" | wc -l)" -ge 6 ] || fail "not six game windows"
sleep 0.3
# The folder's lock held from here until a game has said that it waits (or 10 s have gone), so
# that one waits long enough to say so however far apart a loaded machine spreads their ends.
flock "$work/game" sh -c "for _ in \$(seq 200); do grep -qs 'saving\.\.\.' '$work'/stdout? && break; sleep 0.05; done" &
holder=$!
sleep 0.2
# Closing a window ends its run as Escape does; all six go within a moment.
for win in $windows; do "$FAIRWAY_CLOSE" "$win"; done
wait "$holder"
for i in 1 2 3 4 5 6; do
  for _ in $(seq 400); do
    [ -s "$work/status$i" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/status$i" 2>/dev/null)" = 0 ] || fail "game $i: status $(cat "$work/status$i" 2>/dev/null)"
done
for i in 1 2 3 4 5 6; do
  grep -q "^Player$i" "$work/game/hiscore.txt" || fail "the row of game $i was lost: $(tr '\r\n' '  ' < "$work/game/hiscore.txt")"
done
# grep reads the files itself: behind a pipe, under pipefail, cat killed by the pipe grep -q
# closes on its first match would count as no match.
grep -qs "saving\.\.\." "$work"/stdout? || fail "no game said it was saving"
echo "slow saves passed"

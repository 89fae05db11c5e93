#!/usr/bin/env bash
# Stopped (SIGSTOP) and continued, the game comes back paused with its clock where the stop
# left it: the recording's clock never jumps, and stands while the game is paused after.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game
start_game --record "$work/run.rec"
win=$(game_window)
pid=$(xdotool getwindowpid "$win")
wait_playing "$win"
sleep 0.5
kill -STOP "$pid"
sleep 2.5
kill -CONT "$pid"
# Paused now: a second more adds nothing to the game's clock.
sleep 1
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = 0 ] || fail "exit status $(cat "$work/status")"
"$FAIRWAY_PROBE" clocks "$work/run.rec" > "$work/clocks"
# The run's readings (the last ones come after it, at the high-score screen).
read -r gap span < <(awk 'NR > 1 && $1 - last > gap { gap = $1 - last }
  NR == 1 { first = $1 } { last = $1 } END { print gap / 1e6, (last - first) / 1e6 }' "$work/clocks")
awk -v g="$gap" 'BEGIN { exit !(g <= 0.1) }' || fail "the clock jumped by $gap s"
# About 1 s of play before the stop; the stop, and the pause after it, never count.
awk -v s="$span" 'BEGIN { exit !(s < 2.4) }' || fail "the recorded run lasted $span s"
echo "stop and continue passed"

#!/usr/bin/env bash
# Records one attempt at a golden session with the real game: a private Xvfb, the game in a
# tmux pane of 80x50 (the table's terminal), keys through xdotool and tmux. The steering is
# partly blind and random (level_25 has tests/golden/golden_bot.cpp look at the window), so
# an attempt may miss its goal: its ends are printed by a fast replay for the caller to judge.
#   scripts/record_golden.sh PLAN OUT.rec      PLAN: deep_water, level_25, page_up_held, minute
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plan=${1:?usage: record_golden.sh PLAN OUT.rec}
out=$(realpath -m "${2:?usage: record_golden.sh PLAN OUT.rec}")
export FAIRWAY_BIN=${FAIRWAY_BIN:-$root/build/fairway}
export FAIRWAY_GAME=$root/game
# The end-to-end tests' own steps: a private X server, a copy of game/, the tmux pane.
source "$root/tests/e2e/lib.sh"

start_x
copy_game
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy '$FAIRWAY_BIN' --scale 1 --record '$out'; echo \$? > '$work/status'; sleep 600"

bot=$(dirname "$FAIRWAY_BIN")/golden_bot
[ -x "$bot" ] || cmake --build "$(dirname "$FAIRWAY_BIN")" --target golden_bot >/dev/null
window() { id=$(game_window); }
hold() { hold_key "$id" "$1" "$2"; }
tap() { hold "$1" 0.15; sleep 0.15; }
# The run is over once the console asks something.
asking() { pane | grep -q -e "ENTER YOUR NAME" -e "Play again?"; }
# Blind steering for at most $1 seconds or until the run is over: short holds of the arrows,
# the cart kept moving up and down so that it meets what drifts towards it.
steer() {
  local until=$((SECONDS + $1))
  local keys=(Up Down Up Down Right Left)
  while [ $SECONDS -lt $until ] && ! asking; do
    hold "${keys[$((RANDOM % ${#keys[@]}))]}" "0.$((3 + RANDOM % 6))"
  done
}
# After the run: a key for the end screen, a name if the table asks, then the answer.
answer() { # name y|n
  for _ in $(seq 60); do
    asking && break
    xdotool key space 2>/dev/null || true
    sleep 0.5
  done
  if pane | grep -q "ENTER YOUR NAME"; then
    send "$1" Enter
  fi
  for _ in $(seq 40); do pane | grep -q "Play again?" && break; sleep 0.25; done
  sleep 0.3
  send "$2"
}
finish() {
  local status
  status=$(wait_status)
  [ "$status" = 0 ] || fail "the game ended with $status"
}

window
sleep 0.5
case "$plan" in
deep_water)
  # Below level 10 there are no mines, and every level lets deep water spread further.
  for _ in $(seq 8); do tap Prior; done
  steer 45
  hold Escape 0.15
  answer Wade n
  ;;
level_25)
  # A ball struck into a flag low down the levels, then Page Up to the tanks, by a player that
  # looks at the window; then one more short run.
  "$bot" "$id" 32 hunt
  "$bot" "$id" 22 tanks 24
  hold Escape 0.15
  answer Tanker y
  window
  sleep 2
  hold Escape 0.15
  answer Again n
  ;;
minute)
  # Not a golden one: a minute of play, to measure what a minute takes.
  "$bot" "$id" 62 tanks 0
  hold Escape 0.15
  answer Minute n
  ;;
page_up_held)
  steer 3
  hold Prior 2.5
  steer 4
  hold Prior 1.5
  steer 3
  hold Escape 0.15
  answer Holder n
  ;;
*)
  echo "unknown plan $plan" >&2
  exit 2
  ;;
esac
finish
cd "$root/game"
"$FAIRWAY_BIN" --replay "$out" --fast

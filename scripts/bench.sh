#!/usr/bin/env bash
# Builds the benchmarks (RelWithDebInfo) and runs them from the repository, so that they draw
# the game's own art, with a private Xvfb display for the present figure. Arguments go to the
# benchmark program (e.g. --benchmark_filter=frame).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAIRWAY_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fairway_bench

display=""
xvfb=""
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 150); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
  done
fi
if [ -n "$display" ]; then
  Xvfb "$display" -screen 0 2048x1536x24 -noreset >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  export DISPLAY="$display"
else
  echo "No Xvfb: the present figure will be skipped." >&2
fi

cd "$root"
SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$build/fairway_bench" "$@"

# The whole game's throughput: a golden recording replayed with --fast on one core, with the
# real art, as simulated seconds per real second (the best of three).
cmake --build "$build" -j "$(nproc)" --target fairway >/dev/null
recording="$root/tests/golden/level_25.rec"
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
best=""
for _ in 1 2 3; do
  start=$(date +%s.%N)
  simulated=$(cd "$root/game" && "${pin[@]}" "$build/fairway" --replay "$recording" --fast 2>/dev/null |
    sed -n 's/^clock \([0-9.]*\) s$/\1/p')
  end=$(date +%s.%N)
  rate=$(awk -v s="$simulated" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", s / (b - a) }')
  if [ -z "$best" ] || awk -v r="$rate" -v b="$best" 'BEGIN { exit !(r > b) }'; then best=$rate; fi
done
echo "replay --fast: $best simulated seconds per real second ($(basename "$recording"), ${simulated} s of play, one core)"

# The board's figures: a verification's play seconds per CPU second, the API under 64 clients
# with 100,000 runs in the store, and the board's memory meanwhile.
if [ -z "${*:-}" ] && cmake --build "$build" -j "$(nproc)" --target board_bench >/dev/null 2>&1; then
  "$build/tests/board/board_bench"
fi

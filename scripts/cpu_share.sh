#!/usr/bin/env bash
# The real game's CPU share of one core and its peak memory over half a minute of play, twice:
# on an 800x600 screen, where the window is 640x480 (1x), and on a 1920x1080 one, where it opens
# at 1280x960 (2x). Each time built, run in a private X server from a copy of game/, an arrow key
# held, then quit through the high-score screen.
# Usage: cpu_share.sh [seconds [key]]   (BUILD_DIR picks the build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
key=${2:-Down}
build=${BUILD_DIR:-$root/build-cpu-share}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fairway >/dev/null
binary="$build/fairway"

# One measurement in its own X server: label, screen size, target share in per cent.
measure() (
  label=$1
  screen=$2
  target_percent=$3
  work=$(mktemp -d /tmp/fairway-cpu-XXXXXX)
  sock="cpu$BASHPID"
  xpid=""
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
  # shellcheck disable=SC2317 # called by the trap
  cleanup() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  fail() {
    echo "cpu_share: $*" >&2
    exit 1
  }

  # Xvfb picks a free display and names it on the descriptor given.
  Xvfb -displayfd 3 -screen 0 "$screen"x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY

  cp -r "$root/game" "$work/game"
  rm -f "$work/game/hiscore.txt"

  # The pane's shell writes the game's process id, then becomes the game.
  tmux -L "$sock" new-session -d -x 80 -y 50 -s game \
    "cd '$work/game' && echo \$\$ > '$work/pid' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy \
     DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS exec '$binary'; sleep 600"
  pane() { tmux -L "$sock" capture-pane -p -t game; }
  send() { tmux -L "$sock" send-keys -t game "$@"; }
  wait_pane() {
    for _ in $(seq 200); do
      pane | grep -qF -- "$1" && return 0
      sleep 0.05
    done
    return 1
  }

  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --name '^Fairway Havoc$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no game window"
  size=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { print $2 }')
  pid=$(cat "$work/pid")
  [ -d "/proc/$pid" ] || fail "the game is not running"
  xdotool windowfocus --sync "$window" 2>/dev/null || true

  ticks=$(getconf CLK_TCK)
  # utime and stime are fields 14 and 15; the name in field 2 may hold blanks, so count from ")".
  cpu_ticks() { sed 's/.*) //' "$1" | awk '{ print $12 + $13 }'; }
  started_ticks=$(sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $20 }')
  uptime_ticks() { awk -v t="$ticks" '{ printf "%d", $1 * t }' /proc/uptime; }
  now() { date +%s.%N; }
  game_window() { xdotool search --name '^Fairway Havoc$' 2>/dev/null | head -n 1 || true; }

  # Play is measured while the window is up, sampled twice a second. A run that ends early (the
  # cart held on one course drowns or crashes sooner or later) is answered at the table with "y"
  # and play goes on in the next run; the gaps between runs are left out of the figures.
  sleep 1
  play_ticks=0
  play_seconds=0
  runs_ended=0
  in_play=yes
  last_cpu=$(cpu_ticks "/proc/$pid/stat")
  last_wall=$(now)
  xdotool keydown "$key"
  while awk -v p="$play_seconds" -v s="$seconds" 'BEGIN { exit !(p < s) }'; do
    sleep 0.5
    if [ -n "$(game_window)" ]; then
      cpu=$(cpu_ticks "/proc/$pid/stat")
      wall=$(now)
      if [ "$in_play" = yes ]; then
        play_ticks=$((play_ticks + cpu - last_cpu))
        play_seconds=$(awk -v p="$play_seconds" -v a="$last_wall" -v b="$wall" 'BEGIN { print p + b - a }')
      fi
      last_cpu=$cpu
      last_wall=$wall
      in_play=yes
      continue
    fi
    in_play=no
    runs_ended=$((runs_ended + 1))
    xdotool keyup "$key"
    if wait_pane "ENTER YOUR NAME"; then send "Meter" Enter; fi
    wait_pane "Play again?" || fail "no high-score screen after a run ended"
    send y
    window=""
    for _ in $(seq 200); do
      window=$(game_window)
      [ -n "$window" ] && break
      sleep 0.05
    done
    [ -n "$window" ] || fail "no game window after playing again"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool keydown "$key"
  done
  # Just before the end.
  total_ticks=$(cpu_ticks "/proc/$pid/stat")
  main_ticks=$(cpu_ticks "/proc/$pid/task/$pid/stat")
  life_ticks=$(($(uptime_ticks) - started_ticks))
  peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  xdotool keyup "$key"

  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  if wait_pane "ENTER YOUR NAME"; then send "Meter" Enter; fi
  wait_pane "Play again?" || fail "no high-score screen after Escape"
  send n
  for _ in $(seq 100); do
    [ -d "/proc/$pid" ] || break
    sleep 0.05
  done
  [ -d "/proc/$pid" ] && fail "the game did not exit"

  awk -v ticks="$ticks" -v pt="$play_ticks" -v ps="$play_seconds" -v key="$key" \
    -v runs="$runs_ended" -v total="$total_ticks" -v main="$main_ticks" -v life="$life_ticks" \
    -v peak="$peak_kb" -v target="$target_percent" -v label="$label, the window at $size" 'BEGIN {
      share = 100 * pt / ticks / ps
      printf "%s\nplay: %.1f s with %s held (%d runs ended on the way), %d ticks of CPU at %d a second\n",
        label, ps, key, runs, pt, ticks
      printf "CPU share of one core while playing: %.2f %% (target <= %d %%) %s\n", share, target,
        share <= target ? "ok" : "MISSED"
      printf "over the whole life until then: %.2f %% (%d of %d ticks; main thread %d)\n",
        100 * total / life, total, life, main
      printf "peak memory (VmHWM): %.1f MB\n", peak / 1024
    }'
)

measure "1x: an 800x600 screen" 800x600 6
echo
measure "2x: a 1920x1080 screen" 1920x1080 8

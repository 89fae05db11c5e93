# Shared steps of the end-to-end tests: a private X server, a copy of game/, the real binary
# in a tmux pane, keys through xdotool, captures through ImageMagick.
set -euo pipefail

: "${FAIRWAY_BIN:?path to the fairway binary}"
: "${FAIRWAY_GAME:?path to the game folder}"

work=$(mktemp -d /tmp/fairway-e2e-XXXXXX)
sock="fw$$"
xpid=""
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Nothing of the person running the tests reaches the panes: no tmux configuration, no shell of
# their choice, no files from their home.
export SHELL=/bin/sh HOME="$work/home"
mkdir -p "$HOME"
# Nor their settings: a test that wants a settings file writes it here.
export XDG_CONFIG_HOME="$work/config"

# tmux on the test's own server.
tm() { tmux -f /dev/null -L "$sock" "$@"; }

cleanup() {
  tm kill-server 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Xvfb picks a free display itself and tells us which. The screen is 800x600 unless given.
start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

copy_game() {
  cp -r "$FAIRWAY_GAME" "$work/game"
  rm -f "$work/game/hiscore.txt"
}

# Starts the game in a tmux pane of 80x50, with the options given (plain words); its exit
# status lands in $work/status.
start_game() {
  tm new-session -d -x 80 -y 50 -s game \
    "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=${AUDIO_DRIVER:-disk} SDL_DISKAUDIOFILE='$work/audio.raw' \
     DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS '$FAIRWAY_BIN' $*; echo \$? > '$work/status'; sleep 600"
}

# Waits for the game window and prints its id.
game_window() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --name '^Fairway Havoc$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || fail "no game window"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  echo "$id"
}

# Polling games miss a key that is pressed and released at once: hold it a while.
hold_key() {
  local window=$1 key=$2 seconds=${3:-0.25}
  # Real key events (XTEST) to the focused window; the window may be gone at the release.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$key"
  sleep "$seconds"
  xdotool keyup "$key"
}

capture() {
  local window=$1 out=$2
  # Our own reader takes the classic 40-byte header only. A window that closes while it is
  # being captured can leave import waiting for ever, so it gets a bound.
  timeout 10 import -window "$window" "BMP3:$out"
}

# The game out of any terminal, from its folder: standard input as the caller gives it, its
# output in $work/stdout and $work/stderr, its exit status in $work/status.
start_detached() {
  rm -f "$work/status"
  (cd "$work/game" && SDL_AUDIODRIVER=dummy "$FAIRWAY_BIN" "$@" >"$work/stdout" 2>"$work/stderr"
    echo $? >"$work/status") &
}

# In the run window $1 shows: a level skipped (worth 2000), then Escape.
skip_a_level_and_quit() {
  wait_playing "$1"
  hold_key "$1" Prior 0.25
  wait_level_2 "$1"
  hold_key "$1" Escape 0.25
}

# The console grid drawn in window $1, read back as rows of text; $window_scale is the
# window's whole scale (1 unless set).
window_rows() {
  timeout 10 import -window "$1" "BMP3:$work/console.bmp"
  "$FAIRWAY_WINDOW_TEXT" "$work/console.bmp" --scale "${window_scale:-1}"
}

# Waits until row $2 of the console in window $1 reads exactly $3 ($4 looks, 60 unless given).
wait_row() {
  local window=$1 row=$2 text=$3 tries=${4:-60}
  for _ in $(seq "$tries"); do
    [ "$(window_rows "$window" | sed -n "${row}p")" = "$text" ] && return 0
    sleep 0.1
  done
  window_rows "$window" | head -n 14 >&2
  fail "row $row of the window never read: $text"
}

# Types $2 into window $1, as a player does.
typed() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool type --delay 120 "$2"
}

# Captures the window into $3 until the sprite $2 shows at ($4, $5), 90 % of its pixels or more;
# the capture that showed it is left there.
wait_sprite() {
  local window=$1 sprite=$2 out=$3 x=$4 y=$5 share=0
  for _ in $(seq 100); do
    if capture "$window" "$out" 2>/dev/null; then
      share=$("${FAIRWAY_PROBE:?path to the probe tool}" match "$out" "$sprite" "$x" "$y")
      awk -v s="$share" 'BEGIN { exit !(s >= 0.9) }' && return 0
    fi
    sleep 0.05
  done
  fail "$(basename "$sprite") never showed at ($x, $y) in the window (at best $share)"
}

# Waits until a run is on the window, its score label drawn, so that keys now reach the run.
# $2: the art folder, when not that of the copied game.
wait_playing() {
  wait_sprite "$1" "${2:-$work/game/art}/gui/score.bmp" "$work/playing.bmp" 4 449
}

# Waits until the HUD shows level 2, which a level skip from level 1 brings.
wait_level_2() {
  wait_sprite "$1" "${2:-$work/game/art}/gui/n2.bmp" "${3:-$work/level-2.bmp}" 550 449
}

# Mean brightness (0..1) of a rectangle of a capture.
region_mean() {
  local file=$1 w=$2 h=$3 x=$4 y=$5
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -format '%[fx:mean]' info:
}

# The colour of one pixel as #RRGGBB.
pixel() {
  local file=$1 x=$2 y=$3
  convert "$file" -format "%[hex:u.p{$x,$y}]" info: | cut -c1-6
}

pane() { tm capture-pane -p -t game; }

wait_pane() {
  local text=$1 tries=${2:-200}
  for _ in $(seq "$tries"); do
    pane | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  pane >&2
  fail "pane never showed: $text"
}

# Waits until row $1 of the pane reads exactly $2 (its trailing blanks cut).
wait_pane_row() {
  local row=$1 text=$2
  for _ in $(seq 100); do
    [ "$(pane | sed -n "${row}p" | sed 's/ *$//')" = "$text" ] && return 0
    sleep 0.05
  done
  pane >&2
  fail "row $row of the pane never read: $text"
}

send() { tm send-keys -t game "$@"; }

wait_status() {
  for _ in $(seq 200); do
    [ -s "$work/status" ] && { cat "$work/status"; return 0; }
    sleep 0.05
  done
  fail "the game did not exit"
}

no_window_left() {
  for _ in $(seq 100); do
    xdotool search --name '^Fairway Havoc$' >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the game window stayed open"
}

# One line of words that the window shows over the game, $5 characters at ($2, $3) drawn $4
# times the font's size; the capture is left in $work/line.bmp.
window_line() {
  local window=$1 x=$2 y=$3 scale=$4 count=$5
  capture "$window" "$work/line.bmp" 2>/dev/null &&
    "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}" "$work/line.bmp" --line "$x" "$y" "$scale" "$count"
}

# Waits until a window at scale 1 shows the notice $2 at the top, in the middle.
wait_notice() {
  local window=$1 text=$2 got=""
  for _ in $(seq 60); do
    got=$(window_line "$window" $(((640 - ${#text} * 16) / 2)) 40 2 ${#text} || true)
    [ "$got" = "$text" ] && return 0
    sleep 0.05
  done
  fail "the window never said $text (last read: $got)"
}

# A window manager for what only one gives: fullscreen on request. Ready once it has named
# itself on the root window.
start_wm() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
}

# The window's size as "W H".
window_size() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'
}

wait_size() {
  local window=$1 size=$2
  for _ in $(seq 100); do
    [ "$(window_size "$window")" = "$size" ] && return 0
    sleep 0.05
  done
  fail "the window never became $size: $(window_size "$window")"
}

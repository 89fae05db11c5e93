#!/usr/bin/env bash
# A save that fails says so, on the console under the prompt and on stderr, and keeps the old
# table: the data folder a file, a file-size limit of 0, a full disk. On the full disk the
# recording fails mid-run too: a line on stderr, the game plays on, and the status is 1.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
mkdir -p "$work/elsewhere" "$work/home"
: > "$work/a-file"
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$work/old-table"

# $1: what starts the pane's script, $2: what the script runs before the game, the rest: the
# game's words. From a folder without art/, so that the table lies below XDG_DATA_HOME. $WRAP,
# when set, runs the game; $TABLE, when set, is compared with the old table after the game.
# Standard error goes through a pipe, which a file-size limit cannot stop.
start_in_pane() {
  local launcher=$1 before=$2
  shift 2
  rm -f "$work/status" "$work/stderr" "$work/kept"
  cat > "$work/run.sh" <<SCRIPT
$before
cd '$work/elsewhere'
{ HOME='$work/home' DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy \
  DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS \${WRAP:-} '$FAIRWAY_BIN' $*
  echo \$? > '$work/status'; } 2>&1 >/dev/tty | cat > '$work/stderr'
[ -n "\${TABLE:-}" ] && cmp -s "\$TABLE" '$work/old-table' && echo kept > '$work/kept'
SCRIPT
  tm new-session -d -x 80 -y 50 -s game "$launcher sh '$work/run.sh'; sleep 600"
}

# $1: the reason the console and stderr give. The run ends at once; a name is typed if asked.
end_and_expect() {
  local reason=$1 win
  win=$(game_window)
  wait_playing "$win" "$FAIRWAY_GAME/art"
  hold_key "$win" Escape 0.25
  no_window_left
  for _ in $(seq 100); do
    pane | grep -qE "ENTER YOUR NAME|Play again" && break
    sleep 0.05
  done
  if pane | grep -q "ENTER YOUR NAME"; then send "Zed" Enter; fi
  wait_pane "The table could not be saved: $reason"
  wait_pane "Play again?"
  send n
  wait_status >/dev/null
  grep -q "The table could not be saved: $reason" "$work/stderr" ||
    fail "$reason: not on stderr: $(cat "$work/stderr")"
  tm kill-session -t game 2>/dev/null || true
}

start_in_pane "" "export XDG_DATA_HOME='$work/a-file'"
end_and_expect "Not a directory"
[ "$(cat "$work/status")" = 0 ] || fail "data folder a file: status $(cat "$work/status")"

xdg="$work/xdg"
mkdir -p "$xdg/fairway-havoc"
cp "$work/old-table" "$xdg/fairway-havoc/hiscore.txt"
start_in_pane "" "export XDG_DATA_HOME='$xdg' TABLE='$xdg/fairway-havoc/hiscore.txt'
WRAP='prlimit --fsize=0'"
end_and_expect "File too large"
[ -e "$work/kept" ] || fail "file-size limit: the old table was not kept"

# A small file system of the game's own (root ignores permissions, so only a full one fails),
# one page left free for the recording to fill.
full="$work/full"
mkdir -p "$full"
start_in_pane "unshare -m" "mount -t tmpfs -o size=64k tmpfs '$full'
mkdir -p '$full/fairway-havoc'
cp '$work/old-table' '$full/fairway-havoc/hiscore.txt'
dd if=/dev/zero of='$full/filler' bs=4k 2>/dev/null || true
truncate -s -4096 '$full/filler'
export XDG_DATA_HOME='$full' TABLE='$full/fairway-havoc/hiscore.txt'" --record "$full/run.rec"
game_window >/dev/null
for _ in $(seq 300); do
  grep -q "recording" "$work/stderr" 2>/dev/null && break
  sleep 0.05
done
grep -q "recording" "$work/stderr" || fail "full disk: the recording never failed: $(cat "$work/stderr")"
end_and_expect "No space left on device"
[ -e "$work/kept" ] || fail "full disk: the old table was not kept"
[ "$(cat "$work/status")" = 1 ] || fail "full disk: status $(cat "$work/status"), not 1"
echo "save failures passed"

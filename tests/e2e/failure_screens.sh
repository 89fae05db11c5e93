#!/usr/bin/env bash
# The start-up failures: their line on a black window, a key, exit status 1, files untouched.
# The folder is named with --data: a working directory without the list would fall through to
# the build tree's pack.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x

check_failure() {
  local name=$1 chars=$2
  rm -f "$work/status"
  local before after
  before=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
  start_game --data "$work/game"
  local win
  win=$(game_window)
  local inside=0 outside=0
  for _ in $(seq 100); do
    capture "$win" "$work/$name.bmp" 2>/dev/null &&
      read -r inside outside < <("$FAIRWAY_PROBE" lit "$work/$name.bmp" 0 0 $((chars * 8)) 8)
    [ "$inside" -gt $((chars * 8)) ] && break
    sleep 0.05
  done
  [ "$inside" -gt $((chars * 8)) ] || fail "$name: no text in the top row ($inside lit)"
  [ "$outside" -eq 0 ] || fail "$name: $outside lit pixels outside the text"
  hold_key "$win" space 0.2
  [ "$(wait_status)" = "1" ] || fail "$name: exit status $(cat "$work/status")"
  tm kill-server 2>/dev/null || true
  after=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
  [ "$before" = "$after" ] || fail "$name: the game folder's files changed"
}

copy_game
rm "$work/game/art/bmpfiles.txt"
text="ERROR: BMP LIST COULD NOT BE FOUND"
check_failure no-list ${#text}

rm -rf "$work/game"
copy_game
printf '2\r\ngrass.bmp\r\nnothere.bmp\r\n' > "$work/game/art/bmpfiles.txt"
text='Could not load/find:"nothere.bmp" aborting init'
check_failure missing-picture ${#text}

# No sound device: an audio driver that does not exist.
rm -rf "$work/game"
copy_game
text='Error: Mix_OpenAudio failed'
AUDIO_DRIVER=none-such check_failure no-audio ${#text}
echo "failure screens passed"

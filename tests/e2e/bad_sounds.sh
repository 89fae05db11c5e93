#!/usr/bin/env bash
# Sound files no effect could be: a named pipe, an endless device, a sparse gigabyte and ten
# kilobytes at 1 Hz. The game starts, plays silently with little memory, names each file once
# on stderr in two runs, and ends with status 0.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
# A 16-bit mono PCM header for the given rate and data length.
wav_header() {
  local rate=$1 bytes=$2
  printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16; le16 1; le16 1
  le32 "$rate"; le32 $((rate * 2)); le16 2; le16 16; printf 'data'; le32 "$bytes"
}

start_x
copy_game
sound="$work/game/sound"
rm "$sound/levelup.wav"
mkfifo "$sound/levelup.wav"
ln -sf /dev/zero "$sound/explode.wav"
wav_header 22050 $((1073741824 - 44)) > "$sound/kersploosh.wav"
truncate -s 1G "$sound/kersploosh.wav"
{ wav_header 1 10000; head -c 10000 /dev/zero; } > "$sound/runover1.wav"

tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/game' && DISPLAY=$DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/audio.raw' \
   DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS '$FAIRWAY_PROBE' peak '$work/peak' '$FAIRWAY_BIN' \
   2> '$work/stderr'; echo \$? > '$work/status'; sleep 600"
win=$(game_window)
wait_playing "$win"
# The level-up banner plays the pipe's effect.
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Tester" Enter
wait_pane "Play again?"
cp "$work/audio.raw" "$work/first-run.raw"
send y
win=$(game_window)
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status"); stderr: $(cat "$work/stderr")"

loud=$("$FAIRWAY_PROBE" loud "$work/first-run.raw")
[ "$loud" -eq 0 ] || fail "the refused effects sounded (peak $loud)"
# Refused files cost nothing: the faults took from 1 GB to all memory there was.
peak=$(cat "$work/peak")
[ "$peak" -lt $((400 * 1024)) ] || fail "peak memory $peak KiB"
for name in kersploosh levelup runover1 explode; do
  count=$(grep -c "^Fairway Havoc: .*/sound/$name.wav: " "$work/stderr" || true)
  [ "$count" = 1 ] || fail "sound/$name.wav named $count times on stderr: $(cat "$work/stderr")"
done
# (SDL's disk driver says what it writes to, too.)
[ "$(grep -c '^Fairway Havoc: ' "$work/stderr")" = 4 ] || fail "more notes: $(cat "$work/stderr")"
echo "bad sounds passed (peak memory $peak KiB)"

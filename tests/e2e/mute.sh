#!/usr/bin/env bash
# --mute in the real game: a run with no sound device opened at all (SDL's disk driver makes
# its file only when a device opens), M in it turns sound on from the next run, which opens the
# device and sounds its level-up.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game
start_game --mute
win=$(game_window)
wait_playing "$win"
hold_key "$win" m 0.2
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Quiet" Enter
wait_pane "Play again?"
[ ! -e "$work/audio.raw" ] || fail "the muted run opened a sound device"

send y
win=$(game_window)
wait_playing "$win"
[ -e "$work/audio.raw" ] || fail "the run after M opened no sound device"
hold_key "$win" Prior 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
peak=$("$FAIRWAY_PROBE" loud "$work/audio.raw")
[ "$peak" -gt 1000 ] || fail "the run after M was silent (peak $peak)"
echo "mute passed (sound peak $peak after M)"

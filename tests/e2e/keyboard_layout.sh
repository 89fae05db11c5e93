#!/usr/bin/env bash
# Keys by what they say, on a French (AZERTY) keyboard: the key marked M mutes, the key in the
# place of M on a US keyboard (the comma here) does not; a key bound by name in the settings
# (Space for Page Up) skips a level. And a replay in the window says so in a corner.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"

start_x
setxkbmap -display "$DISPLAY" fr
copy_game
conf="$XDG_CONFIG_HOME/fairway-havoc/settings.conf"
mkdir -p "$(dirname "$conf")"
printf 'keys.level = Space\n' >"$conf"

start_game --scale 1 --record "$work/run.rec"
win=$(game_window)
wait_playing "$win"
# Where the US M is, French keyboards have the comma: no notice, nothing written.
hold_key "$win" comma 0.1
sleep 0.3
[ "$(window_line "$win" $(((640 - 9 * 16) / 2)) 40 2 9)" != "SOUND OFF" ] || fail "the comma muted"
grep -q '^mute' "$conf" && fail "the comma changed the settings: $(cat "$conf")"
hold_key "$win" m 0.1
wait_notice "$win" "SOUND OFF"
grep -qx 'mute = on' "$conf" || fail "M did not mute: $(cat "$conf")"
hold_key "$win" space 0.25
wait_level_2 "$win"
hold_key "$win" Escape 0.25
wait_pane "ENTER YOUR NAME"
send "Azerty" Enter
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
tm kill-server 2>/dev/null || true
grep -qx 'Azerty' <(tr -d '\r' <"$work/game/hiscore.txt") || fail "no row for the level skip"

# The recording plays back in a window, marked as a replay; P pauses it, Escape stops it.
rm -f "$work/status"
start_game --scale 1 --replay "$work/run.rec"
win=$(game_window)
for _ in $(seq 60); do
  [ "$(window_line "$win" $((640 - 8 - 6 * 16)) 8 2 6)" = REPLAY ] && break
  sleep 0.05
done
[ "$(window_line "$win" $((640 - 8 - 6 * 16)) 8 2 6)" = REPLAY ] || fail "no REPLAY in the corner"
hold_key "$win" Escape 0.25
echo "keyboard layout passed"

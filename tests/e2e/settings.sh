#!/usr/bin/env bash
# Settings that stay: fullscreen (under a window manager), sound off and the volume, said on
# screen and found again at the next launch; a window resized to another whole scale; an option
# that wins for its launch and is never written; a broken file that gives the defaults, is named
# on stderr and is left alone until the player changes something.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_WINDOW_TEXT:?path to the window text reader}"

start_x 1600x1200
start_wm
copy_game
conf="$XDG_CONFIG_HOME/fairway-havoc/settings.conf"
launches=0
setting() { sed -n "s/^$1 = //p" "$conf"; }
# The file is written when the game has taken the change, which may be a pump after the window
# shows it.
wait_setting() {
  for _ in $(seq 100); do
    [ "$(setting "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$1 = $2 not kept: $(cat "$conf")"
}

# Ends the launch at once: Escape, the table in the pane, n.
quit_launch() {
  hold_key "$1" Escape 0.25
  wait_pane "Play again?"
  send n
  [ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"
  # The next launch's pane on a server of its own, not on one still on its way out.
  tm kill-server 2>/dev/null || true
  launches=$((launches + 1))
  sock="fw$$-$launches"
  rm -f "$work/status"
}

# Launch 1, at scale 1 by option: the volume down four steps, sound off, fullscreen.
start_game --scale 1
win=$(game_window)
wait_size "$win" "640 480"
for _ in 1 2 3 4; do hold_key "$win" minus 0.1; done
wait_notice "$win" "VOLUME 60%"
hold_key "$win" m 0.1
wait_notice "$win" "SOUND OFF"
[ "$(setting volume)" = 60 ] || fail "volume not kept: $(cat "$conf")"
[ "$(setting mute)" = on ] || fail "mute not kept: $(cat "$conf")"
grep -q '^# ' "$conf" || fail "the new file has no comments: $(cat "$conf")"
hold_key "$win" F11 0.1
wait_size "$win" "1600 1200"
wait_setting fullscreen on
# The option's scale was never written.
[ -z "$(setting scale)" ] || fail "the option's scale was written: $(cat "$conf")"
quit_launch "$win"

# Launch 2 finds all of it: fullscreen, and M now turns sound on. Leaving fullscreen gives the
# largest scale that fits (2); the window dragged to 640x480 settles at scale 1, kept.
start_game
win=$(game_window)
wait_size "$win" "1600 1200"
hold_key "$win" F11 0.1
wait_size "$win" "1280 960"
wait_setting fullscreen off
xdotool windowsize "$win" 640 480
wait_size "$win" "640 480"
wait_setting scale 1
hold_key "$win" m 0.1
wait_notice "$win" "SOUND ON"
wait_setting mute off
quit_launch "$win"

# Launch 3: --scale 2 wins for this launch only; launch 4 is back at the kept scale 1.
before=$(cat "$conf")
start_game --scale 2
win=$(game_window)
wait_size "$win" "1280 960"
quit_launch "$win"
[ "$(cat "$conf")" = "$before" ] || fail "a launch with --scale changed the file: $(cat "$conf")"
start_game
win=$(game_window)
wait_size "$win" "640 480"
quit_launch "$win"

# A broken file: the defaults (the largest scale that fits), one line on stderr naming the line,
# the file untouched; a change the player makes then rewrites only its own line.
printf '# mine\nscale = 1\nvolume = loud\n' >"$conf"
start_game
win=$(game_window)
wait_size "$win" "1280 960"
# The pane as lines, the long one joined where it wrapped.
joined() { tm capture-pane -p -J -t game; }
joined | grep -qF "settings left at their defaults: $conf:3: not understood: volume = loud" ||
  fail "no line on the broken file: $(joined)"
[ "$(joined | grep -c 'not understood')" = 1 ] || fail "more than one line: $(joined)"
quit_launch "$win"
[ "$(cat "$conf")" = "$(printf '# mine\nscale = 1\nvolume = loud')" ] || fail "the broken file changed"
start_game
win=$(game_window)
hold_key "$win" m 0.1
for _ in $(seq 60); do
  [ "$(setting mute)" = on ] && break
  sleep 0.05
done
[ "$(cat "$conf")" = "$(printf '# mine\nscale = 1\nvolume = loud\nmute = on')" ] ||
  fail "the change rewrote more than its line: $(cat "$conf")"
quit_launch "$win"
echo "settings passed"

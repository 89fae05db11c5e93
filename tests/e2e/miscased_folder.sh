#!/usr/bin/env bash
# A list of 2,000 names whose files differ in letter case, in a folder of 100,000 files: each
# folder is listed once, so the game starts in moments and shows the pack.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
copy_game
art="$work/game/art"
# The names as listed in lower case, the files in upper case: one picture under many names.
perl -e '
  my ($art) = @ARGV;
  open(my $list, ">>", "$art/bmpfiles.txt") or die;
  for my $i (1 .. 2000) {
    my $name = sprintf("extra%04dx", $i);
    print $list "$name.bmp\r\n";
    link("$art/grass.bmp", "$art/" . uc($name) . ".BMP") or die;
  }
  for my $i (1 .. 98000) {
    open(my $f, ">", sprintf("%s/filler%05d", $art, $i)) or die;
  }' "$art"
count=$(($(sed -n 1p "$art/bmpfiles.txt" | tr -d '\r') + 2000))
sed -i "1s/.*/$count\r/" "$art/bmpfiles.txt"

start_game
win=$(game_window)
# The window opens before the pack is read; the run shows once it has been, within a bound far
# below the minutes that a folder read again for every name took.
wait_playing "$win"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "Play again?"
send n
[ "$(wait_status)" = 0 ] || fail "exit status $(cat "$work/status")"
echo "miscased names in a big folder passed"

#!/usr/bin/env bash
# The Debian package as a player gets it: unpacked into a private root, the installed program
# started from an unrelated folder (one holding an empty art/) finds its pack, plays a run,
# and keeps the table in the player's own XDG data folder, made at the first save. Its window's
# class is the one the desktop entry names.
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
: "${PACKAGE_DIR:?where the package is}"
: "${VERSION:?the project version}"

deb="$PACKAGE_DIR/fairway-havoc_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package at $deb"
root="$work/root"
dpkg -x "$deb" "$root"
installed="$root/usr/games/fairway"
[ -x "$installed" ] || fail "the package has no usr/games/fairway"
"$installed" --version | grep -qF "$VERSION" || fail "--version does not say $VERSION"

mkdir -p "$work/elsewhere/art"
xdg="$work/home/data"
start_x
tm new-session -d -x 80 -y 50 -s game \
  "cd '$work/elsewhere' && env -u FAIRWAY_DATA HOME='$work/home' XDG_DATA_HOME='$xdg' \
   DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS \
   '$installed' --console terminal 2>'$work/stderr'; echo \$? > '$work/status'; sleep 600"
win=$(game_window)

desktop="$root/usr/share/applications/$APP_ID.desktop"
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$class" ] || fail "the desktop entry names no StartupWMClass"
wm_class=$(xprop -id "$win" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
  fail "the window's class is $wm_class; the desktop entry says $class"

art="$root/usr/share/fairway-havoc/art"
wait_playing "$win" "$art"
hold_key "$win" Prior 0.25
wait_level_2 "$win" "$art"
hold_key "$win" Escape 0.25
no_window_left
wait_pane "ENTER YOUR NAME"
send "Packager" Enter
wait_pane "Play again?"
send n
[ "$(wait_status)" = "0" ] || fail "exit status $(cat "$work/status")"

table="$xdg/fairway-havoc/hiscore.txt"
[ -f "$table" ] || fail "no table at $table; stderr: $(cat "$work/stderr")"
score=$(tr -d '\r' <"$table" | grep -x -A1 Packager | tail -n 1)
[ "$score" = 2000 ] || fail "the table lacks the row Packager 2000: $(od -c "$table" | tail -5)"
[ "$(find "$work/elsewhere" -mindepth 1)" = "$work/elsewhere/art" ] ||
  fail "the start folder gained files: $(find "$work/elsewhere" -mindepth 1)"
[ ! -e "$root/usr/share/fairway-havoc/hiscore.txt" ] || fail "a table was written into the pack"
[ ! -s "$work/stderr" ] || fail "the game complained: $(cat "$work/stderr")"
echo "the installed game played from another folder and kept its table in $table"

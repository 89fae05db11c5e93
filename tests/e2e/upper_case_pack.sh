#!/usr/bin/env bash
# A pack whose every name was upper-cased on Windows (ART/BMPFILES.TXT, ART/GUI/SCORE.BMP,
# SOUND/LEVELUP.WAV): found from its own folder, passed by --check-art with every file, and
# played: a golden recording replays to the very pages it gives with our own pack.
set -euo pipefail
: "${FAIRWAY_BIN:?path to the fairway binary}"
: "${FAIRWAY_GAME:?path to the game folder}"
golden=$(cd "$(dirname "$0")/../golden" && pwd)
work=$(mktemp -d /tmp/fairway-upper-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/PACK"
cp -r "$FAIRWAY_GAME/art" "$FAIRWAY_GAME/sound" "$work/PACK/"
rm -f "$work/PACK/hiscore.txt"
# Deepest first, so that a folder is renamed after what it holds.
find "$work/PACK" -mindepth 1 -depth | while read -r path; do
  upper=$(basename "$path" | tr '[:lower:]' '[:upper:]')
  [ "$(basename "$path")" = "$upper" ] || mv "$path" "$(dirname "$path")/$upper"
done
[ -f "$work/PACK/ART/BMPFILES.TXT" ] && [ -f "$work/PACK/ART/GUI/SCORE.BMP" ] &&
  [ -f "$work/PACK/SOUND/LEVELUP.WAV" ] || fail "the pack was not upper-cased"
[ -z "$(find "$work/PACK" -name '*[a-z]*')" ] || fail "lower-case names are left"

cd "$work/PACK"
report=$("$FAIRWAY_BIN" --check-art) || fail "--check-art finds problems: $report"
grep -q "^Art pack in $work/PACK\$" <<<"$report" || fail "--check-art looked elsewhere: $report"
grep -q 'The game would show every picture of this pack.' <<<"$report" || fail "$report"
! grep -q 'silent' <<<"$report" || fail "a sound is not found: $(grep silent <<<"$report")"
grep -q 'sound/levelup.wav (found as SOUND/LEVELUP.WAV)' <<<"$report" || fail "$report"

# From its own folder, without --data: the data search takes it, and every picture is the same,
# down to the pages' hash and what the replay says of the art.
replay() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u FAIRWAY_DATA SDL_AUDIODRIVER=dummy \
    "$FAIRWAY_BIN" --replay "$golden/page_up_held.rec" --fast 2>&1
}
got=$(replay) || fail "the replay failed: $got"
expected=$(cd "$FAIRWAY_GAME" && replay)
[ "$got" = "$expected" ] || fail "the upper-case pack replays differently: $got"
grep -qF "$(head -n 1 "$golden/page_up_held.expected")" <<<"$got" || fail "no run end: $got"
echo "the upper-case pack is found, checked and played"

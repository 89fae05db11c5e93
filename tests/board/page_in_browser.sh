#!/usr/bin/env bash
# The board's page in a real browser: headless Chromium loads /, the verified runs are there in
# order, a player named like markup shows as text, and the pictures load.
set -euo pipefail
: "${FAIRWAY_BOARD_BIN:?path to fairway-board}"
: "${FAIRWAY_SOURCE_DIR:?the source folder}"

work=$(mktemp -d /tmp/board-page-XXXXXX)
board=""
cleanup() {
  [ -n "$board" ] && kill "$board" 2>/dev/null && wait "$board" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"

"$FAIRWAY_BOARD_BIN" --listen 127.0.0.1:0 --store "$work/board.sqlite" \
  --data "$FAIRWAY_SOURCE_DIR/game" --workers 3 >"$work/out" 2>"$work/err" &
board=$!
for _ in $(seq 300); do
  grep -q '^listening on ' "$work/out" 2>/dev/null && break
  sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$work/out")
[ -n "$url" ] || fail "the board did not start: $(cat "$work/err")"

evil='<script>alert(1)</script>'
submit() { # recording, player
  curl -sf --data-binary @"$FAIRWAY_SOURCE_DIR/tests/golden/$1.rec" \
    "$url/api/sessions?player=$(printf %s "$2" | od -An -tx1 | tr -d ' \n' | sed 's/../%&/g')"
}
ids=()
ids+=("$(submit level_25 "$evil" | sed 's/.*"id":"\([0-9a-f]*\)".*/\1/')")
ids+=("$(submit deep_water Wade | sed 's/.*"id":"\([0-9a-f]*\)".*/\1/')")
ids+=("$(submit page_up_held Paula | sed 's/.*"id":"\([0-9a-f]*\)".*/\1/')")
for id in "${ids[@]}"; do
  for _ in $(seq 1200); do
    curl -sf "$url/api/sessions/$id" | grep -q '"status":"verified"' && break
    sleep 0.1
  done
  curl -sf "$url/api/sessions/$id" | grep -q '"status":"verified"' || fail "session $id not verified"
done

browser=(chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage
  --user-data-dir="$work/profile" --no-first-run --hide-scrollbars)
"${browser[@]}" --dump-dom "$url/" >"$work/dom.html" 2>"$work/chromium.log" ||
  fail "chromium could not load the page: $(tail -3 "$work/chromium.log")"

# Best first: 324710 (the markup name), 44820, 5400, then the second run of level_25.
players=$(grep -o '<td class="player">[^<]*</td>' "$work/dom.html" | sed 's/<[^>]*>//g')
expected=$(printf '%s\n' '&lt;script&gt;alert(1)&lt;/script&gt;' Wade Paula '&lt;script&gt;alert(1)&lt;/script&gt;')
[ "$players" = "$expected" ] || fail "the rows are not as expected: $players"
scores=$(grep -o '<td class="n score">[0-9]*</td>' "$work/dom.html" | sed 's/<[^>]*>//g' | tr '\n' ' ')
[ "$scores" = "324710 44820 5400 0 " ] || fail "the scores are not in order: $scores"
# The name never became markup: the only script is none at all.
grep -q '<script' "$work/dom.html" && fail "a player's name became markup"

# The pictures are the end screens the players saw, in the colours of the course; the page
# itself is grey. Loaded, four 160 x 120 pictures colour a good part of the window.
"${browser[@]}" --window-size=1200,1400 --screenshot="$work/page.png" "$url/" >>"$work/chromium.log" 2>&1 ||
  fail "chromium could not take the screenshot"
coloured=$(convert "$work/page.png" -colorspace HSL -channel G -separate +channel \
  -threshold 25% -format '%[fx:mean*w*h]' info:)
need=$((4 * 160 * 120 / 4))
awk -v c="$coloured" -v n="$need" 'BEGIN { exit !(c >= n) }' ||
  fail "the pictures did not load: $coloured coloured pixels, want at least $need"
echo "the page shows the runs in order, escaped, with their pictures"

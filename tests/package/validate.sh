#!/usr/bin/env bash
# The desktop entry, the metainfo and the manual page as their validators see them, and the
# manual page against the options the program offers.
set -euo pipefail
: "${FAIRWAY_BIN:?path to the fairway binary}"
: "${PACKAGING_OUT:?the build folder of packaging/}"
: "${APP_ID:?the application id}"
: "${VERSION:?the project version}"
source_dir=$(cd "$(dirname "$0")/../../packaging" && pwd)
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# A validator that must have nothing to say, not even a hint.
silent() {
  local out
  if ! out=$("$@" 2>&1) || [ -n "$out" ]; then fail "$1 says: $out"; fi
}

page="$PACKAGING_OUT/fairway.6"
metainfo="$PACKAGING_OUT/$APP_ID.metainfo.xml"
silent desktop-file-validate "$PACKAGING_OUT/$APP_ID.desktop"
silent mandoc -Tlint -W style "$page"

# appstreamcli fails on warnings as well; only its errors fail here, the rest is shown.
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
echo "$report"
! grep -q '^E:' <<<"$report" || fail "appstreamcli finds errors"
grep -qE '^✔|^E:|^W:' <<<"$report" || fail "appstreamcli gave no verdict"

# Every option of --help has its entry in the manual page.
options=$("$FAIRWAY_BIN" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *--//')
[ -n "$options" ] || fail "no options in --help"
for option in $options; do
  grep -qE "^\.It Fl -$option( |$)" "$page" || fail "the manual page lacks --$option"
done

# The same of the board and its page, where the board is built.
if [ -n "${FAIRWAY_BOARD_BIN:-}" ]; then
  board_page="$PACKAGING_OUT/fairway-board.6"
  silent mandoc -Tlint -W style "$board_page"
  for option in $("$FAIRWAY_BOARD_BIN" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *--//'); do
    grep -qE "^\.It Fl -$option( |$)" "$board_page" || fail "the board's manual page lacks --$option"
  done
fi

# The newest changelog entry and the newest metainfo release are this version.
top=$(sed -n '1s/^fairway-havoc (\([^)]*\)).*/\1/p' "$source_dir/changelog")
[ "$top" = "$VERSION" ] || fail "the changelog's newest entry is '$top', the project $VERSION"
release=$(grep -m1 -oE '<release version="[^"]+"' "$metainfo" | cut -d'"' -f2)
[ "$release" = "$VERSION" ] || fail "the metainfo's newest release is '$release', the project $VERSION"
# One release in the metainfo for each version of the changelog, newest first, none twice.
versions=$(sed -n 's/^fairway-havoc (\([^)]*\)).*/\1/p' "$source_dir/changelog")
releases=$(grep -oE '<release version="[^"]+"' "$metainfo" | cut -d'"' -f2)
[ "$releases" = "$versions" ] || fail "the metainfo's releases ($(echo $releases)) are not the changelog's versions ($(echo $versions))"
grep -q '<control>gamepad</control>' "$metainfo" || fail "the metainfo does not list the gamepad"

[ "$failed" = 0 ] && echo "packaging files pass their validators"
exit "$failed"

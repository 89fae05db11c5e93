#!/usr/bin/env bash
# Makes the Debian package from this (optimised) build, as a packager would, and has lintian
# look at it: no error. The package is left in $PACKAGE_DIR for the next tests.
set -euo pipefail
: "${BUILD_DIR:?the build folder}"
: "${PACKAGE_DIR:?where the package goes}"
: "${VERSION:?the project version}"

rm -rf "$PACKAGE_DIR"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$PACKAGE_DIR" >"$PACKAGE_DIR.log" 2>&1 ||
  { cat "$PACKAGE_DIR.log" >&2; exit 1; }
deb="$PACKAGE_DIR/fairway-havoc_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; ls "$PACKAGE_DIR" >&2; exit 1; }

dpkg-deb --field "$deb" Package Version Section Depends Installed-Size
echo "size: $(stat -c %s "$deb") bytes"
# dpkg-shlibdeps named the libraries the program links (CPack skips it without `file`).
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libc6; do
  grep -q "$library" <<<"$depends" || { echo "FAIL: no $library in Depends: $depends" >&2; exit 1; }
done

# The distribution's hardening reached the packaged program: a stack protector, fortified libc
# calls, relro with immediate binding, position-independent.
unpacked="$PACKAGE_DIR/unpacked"
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/games/fairway"
symbols=$(readelf --dyn-syms -W "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || { echo "FAIL: no stack protector in $program" >&2; exit 1; }
grep -qE '__[a-z_]+_chk(@|$| )' <<<"$(grep -v __stack_chk <<<"$symbols")" ||
  { echo "FAIL: no fortified libc call in $program" >&2; exit 1; }
grep -q GNU_RELRO <<<"$(readelf -l -W "$program")" || { echo "FAIL: $program has no relro" >&2; exit 1; }
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$(readelf -d -W "$program")" ||
  { echo "FAIL: $program is not bound at start" >&2; exit 1; }
grep -qE 'Type: +DYN' <<<"$(readelf -h -W "$program")" || { echo "FAIL: $program is not PIE" >&2; exit 1; }

# Root is what CI runs as; lintian only warns about it. Its status is 1 for errors in the
# package and 2 when it could not look at all: either fails here.
status=0
report=$(lintian --display-info --pedantic "$deb" 2>&1) || status=$?
tags=$(grep -v 'running with root privileges' <<<"$report" || true)
[ -z "$tags" ] || echo "$tags"
if grep -q '^E: ' <<<"$tags"; then
  echo "FAIL: lintian finds errors" >&2
  exit 1
fi
[ "$status" = 0 ] || { echo "FAIL: lintian ended with status $status" >&2; exit 1; }
echo "the package passes lintian"

# The board's own package: lintian again, the game's package without the board's store, and the
# unpacked board verifying a golden session with the unpacked game's pack.
board_deb="$PACKAGE_DIR/fairway-havoc-board_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$board_deb" ] || { echo "FAIL: no $board_deb" >&2; exit 1; }
# Each package says what it is in its own summary line.
dpkg-deb --field "$deb" Description | head -n 1 | grep -q 'arcade game' ||
  { echo "FAIL: the game's summary: $(dpkg-deb --field "$deb" Description | head -n 1)" >&2; exit 1; }
dpkg-deb --field "$board_deb" Description | head -n 1 | grep -q 'leaderboard server' ||
  { echo "FAIL: the board's summary: $(dpkg-deb --field "$board_deb" Description | head -n 1)" >&2; exit 1; }
grep -q libsqlite3 <<<"$depends" && { echo "FAIL: the game's package depends on SQLite" >&2; exit 1; }
status=0
report=$(lintian --display-info --pedantic "$board_deb" 2>&1) || status=$?
tags=$(grep -v 'running with root privileges' <<<"$report" || true)
[ -z "$tags" ] || echo "$tags"
grep -q '^E: ' <<<"$tags" && { echo "FAIL: lintian finds errors in the board's package" >&2; exit 1; }
[ "$status" = 0 ] || { echo "FAIL: lintian ended with status $status on the board" >&2; exit 1; }
dpkg-deb -x "$board_deb" "$unpacked"
store=$(mktemp -d)
"$unpacked/usr/games/fairway-board" --listen 127.0.0.1:0 --store "$store/board.sqlite" \
  --workers 1 >"$store/out" 2>"$store/err" &
board=$!
for _ in $(seq 100); do grep -q '^listening' "$store/out" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$store/out")
verdict=""
if [ -n "$url" ]; then
  "$unpacked/usr/games/fairway" --submit "$(dirname "$0")/../golden/deep_water.rec" --board "$url" \
    >"$store/verdict" 2>&1 && verdict=$(cat "$store/verdict")
fi
kill "$board"
wait "$board" || true
[ "$verdict" = "run 1: verified, score 44820, rank 1 of 1" ] ||
  { echo "FAIL: the packaged board did not verify: $verdict $(cat "$store/err")" >&2; exit 1; }
rm -rf "$store"
echo "the board's package passes lintian and verifies a session"

#!/usr/bin/env bash
# A report's replay draws only the pass that ends each run. Replayed drawing every pass as
# well, a golden recording must give the same report to the byte: the same verdict, ends,
# scores, levels, seconds, skips and pictures of each run's last page.
#   drawing_free.sh FAIRWAY GAME_FOLDER RECORDING
set -euo pipefail
bin=${1:?usage: drawing_free.sh FAIRWAY GAME_FOLDER RECORDING}
cd "${2:?usage: drawing_free.sh FAIRWAY GAME_FOLDER RECORDING}"
recording=${3:?usage: drawing_free.sh FAIRWAY GAME_FOLDER RECORDING}
work=$(mktemp -d /tmp/fairway-drawing-free-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$bin" --replay "$recording" --fast --report json >"$work/bare" 2>/dev/null
FAIRWAY_TEST_DRAW_EVERY_PASS=1 "$bin" --replay "$recording" --fast --report json >"$work/drawn" 2>/dev/null
grep -q '"verdict":"verified"' "$work/drawn" || { echo "FAIL: not verified: $(head -c 400 "$work/drawn")" >&2; exit 1; }
grep -q '"picture":"iVBOR' "$work/drawn" || { echo "FAIL: no picture in the report" >&2; exit 1; }
cmp -s "$work/drawn" "$work/bare" || {
  echo "FAIL: the report differs without drawing:" >&2
  diff <(tr ',' '\n' <"$work/drawn" | cut -c -120) <(tr ',' '\n' <"$work/bare" | cut -c -120) >&2
  exit 1
}
echo "$(basename "$recording"): the same report with and without drawing"

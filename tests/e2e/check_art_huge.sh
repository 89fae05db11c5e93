#!/usr/bin/env bash
# --check-art over a list that names a hopeless picture a hundred times: refused on its header
# as the game refuses it, read once, in little time and memory.
source "$(dirname "$0")/lib.sh"

pack="$work/pack"
mkdir -p "$pack/art"
# 8000 x 40000 at 32 bits claims 1.2 GB, past what all pictures may take; the file is that
# long too, but sparse.
perl -e 'print pack("A2 V v v V V l l v v V V l l V V", "BM", 0, 0, 0, 54, 40, 8000, 40000,
  1, 32, 0, 0, 0, 0, 0, 0)' > "$pack/art/huge.bmp"
truncate -s 1280000054 "$pack/art/huge.bmp"
{
  echo 100
  for _ in $(seq 100); do echo huge.bmp; done
} > "$pack/art/bmpfiles.txt"

status=0
/usr/bin/time -f '%M' -o "$work/peak" timeout 60 "$FAIRWAY_BIN" --check-art "$pack" \
  >"$work/report" 2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "status $status: $(tail -n 3 "$work/report") $(cat "$work/stderr")"
grep -q 'MiB would pass' "$work/report" || fail "the refusal is not given: $(head -n 4 "$work/report")"
peak=$(tail -n 1 "$work/peak")
# Generous, for a sanitizer build; the fault read a gigabyte at every entry.
[ "$peak" -lt 300000 ] || fail "peak memory $peak KiB"
echo "check-art on a huge picture passed"

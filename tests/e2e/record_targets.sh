#!/usr/bin/env bash
# --record writes only a recording: the table, a file of the pack, a FIFO or a pipe is refused
# with status 2 before the window opens, and the file stays as it was. A recording of ours is
# replaced. --replay says why a file is refused, and a huge one is refused by its size.
source "$(dirname "$0")/lib.sh"

copy_game
for _ in $(seq 10); do printf 'Old\r\n-5\r\n'; done > "$work/game/hiscore.txt"
ln -s hiscore.txt "$work/game/table-link"
mkfifo "$work/game/fifo"

# Without a display a game that wrongly started would run on for ever: the bound ends it.
bound=10
game() {
  (cd "$work/game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout "$bound" "$FAIRWAY_BIN" "$@" </dev/null >"$work/stdout" 2>"$work/stderr")
}

before=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
# A reader that never reads: a game writing into it would stall.
exec 8> >(exec sleep 60)
stalled=$!
for target in hiscore.txt table-link art/bmpfiles.txt art/grass.bmp \
  sound/levelup.wav fifo /dev/fd/8 /dev/null; do
  status=0
  game --record "$target" || status=$?
  [ "$status" = 2 ] || fail "--record $target: status $status, not 2: $(cat "$work/stderr")"
  grep -q "record" "$work/stderr" || fail "--record $target: no reason given: $(cat "$work/stderr")"
done
exec 8>&-
kill "$stalled" 2>/dev/null || true
after=$(cd "$work/game" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
[ "$before" = "$after" ] || fail "a refused --record changed the game folder's files"

# A recording of ours, and a new file: both taken (the game runs until the bound ends it).
bound=3
status=0
game --record "$work/new.rec" || status=$?
[ "$status" = 124 ] || fail "--record to a new file: status $status: $(cat "$work/stderr")"
status=0
game --record "$work/new.rec" || status=$?
[ "$status" = 124 ] || fail "--record over a recording: status $status: $(cat "$work/stderr")"
[ "$(head -c5 "$work/new.rec")" = FHREC ] || fail "the recording was not written"

# Replays refused: the reason, never "Success"; a sparse 2 GB file refused without being read.
truncate -s 2G "$work/huge.rec"
for target in /dev/zero "$work/huge.rec"; do
  status=0
  /usr/bin/time -f '%M' -o "$work/peak" \
    "$FAIRWAY_BIN" --replay "$target" --fast </dev/null >"$work/stdout" 2>"$work/stderr" ||
    status=$?
  [ "$status" = 1 ] || fail "--replay $target: status $status"
  grep -q "cannot replay" "$work/stderr" || fail "--replay $target: $(cat "$work/stderr")"
  grep -qi "success" "$work/stderr" && fail "--replay $target: $(cat "$work/stderr")"
  peak=$(tail -n 1 "$work/peak")
  [ "$peak" -lt 150000 ] || fail "--replay $target took $peak KiB before it was refused"
done
echo "record targets passed"

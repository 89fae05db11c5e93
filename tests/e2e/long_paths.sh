#!/usr/bin/env bash
# Paths longer than the system allows: from the environment they count as unset, with a line
# on stderr, and cost memory in proportion to their length at most; from an option, status 2.
source "$(dirname "$0")/lib.sh"
: "${FAIRWAY_PROBE:?path to the probe tool}"

start_x
long="$work/deep"
long+=$(printf '/a%.0s' $(seq 60000))
mkdir -p "$work/elsewhere" "$work/home"

# From a folder without art/, so that the build tree's data is found and the table goes below
# the XDG folder.
rm -f "$work/status"
printf 'n' > "$work/answers"
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$long" SDL_AUDIODRIVER=dummy \
  /usr/bin/time -f '%M' -o "$work/peak" timeout 60 "$FAIRWAY_BIN" \
  <"$work/answers" >"$work/stdout" 2>"$work/stderr"
  echo $? >"$work/status") &
win=$(game_window)
wait_playing "$win" "$FAIRWAY_GAME/art"
hold_key "$win" Escape 0.25
[ "$(wait_status)" = 0 ] || fail "exit status $(cat "$work/status"): $(tail -c 300 "$work/stderr")"
peak=$(tail -n 1 "$work/peak")
# Generous, for a sanitizer build; the fault took gigabytes.
[ "$peak" -lt 600000 ] || fail "peak memory $peak KiB with a long XDG_DATA_HOME"
[ "$(grep -c XDG_DATA_HOME "$work/stderr")" = 1 ] || fail "no one line on XDG_DATA_HOME: $(head -c 300 "$work/stderr")"
[ -s "$work/home/.local/share/fairway-havoc/hiscore.txt" ] || fail "the table was not saved below HOME"

for option in --data --record --replay; do
  status=0
  timeout 10 "$FAIRWAY_BIN" "$option" "$long" </dev/null >/dev/null 2>"$work/stderr" || status=$?
  [ "$status" = 2 ] || fail "$option with a long path: status $status"
done
echo "long paths passed"

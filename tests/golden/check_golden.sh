#!/usr/bin/env bash
# Replays golden recordings with --fast and compares what each prints (its runs' ends, the
# hash over every page it flipped, the recorded time) with the file stored beside it.
#   check_golden.sh [--update] FAIRWAY GAME_FOLDER RECORDING...
# --update rewrites the stored page hashes, but only where the ends are still the same: a
# change of play cannot be taken in this way, its recordings must be made again.
set -uo pipefail
update=0
if [ "${1:-}" = --update ]; then
  update=1
  shift
fi
bin=${1:?usage: check_golden.sh [--update] FAIRWAY GAME_FOLDER RECORDING...}
game=${2:?usage: check_golden.sh [--update] FAIRWAY GAME_FOLDER RECORDING...}
shift 2
cd "$game" || exit 1

status=0
for recording in "$@"; do
  stored=${recording%.rec}.expected
  name=$(basename "$recording" .rec)
  # No display at all: a fast replay needs none.
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --replay "$recording" --fast 2>"${TMPDIR:-/tmp}/golden-$$.err")
  code=$?
  errors=$(cat "${TMPDIR:-/tmp}/golden-$$.err")
  rm -f "${TMPDIR:-/tmp}/golden-$$.err"
  [ -n "$errors" ] && echo "$name: $errors" >&2
  if [ $code -ne 0 ]; then
    echo "FAIL $name: the replay exited with $code" >&2
    status=1
    continue
  fi
  if [ $update -eq 1 ]; then
    if [ -f "$stored" ] && [ "$(grep '^run ' "$stored")" != "$(grep '^run ' <<<"$got")" ]; then
      echo "FAIL $name: its runs end differently now; record it again" >&2
      diff <(grep '^run ' "$stored") <(grep '^run ' <<<"$got") >&2
      status=1
      continue
    fi
    if [ -f "$stored" ] && [ "$(cat "$stored")" = "$got" ]; then
      echo "$name: unchanged"
    else
      printf '%s\n' "$got" >"$stored"
      echo "$name: stored $(grep '^pages ' "$stored")"
    fi
  elif [ "$(cat "$stored" 2>/dev/null)" != "$got" ]; then
    echo "FAIL $name: the replay differs from $stored" >&2
    diff "$stored" <(printf '%s\n' "$got") >&2
    status=1
  else
    echo "$name: as stored"
  fi
done
exit $status

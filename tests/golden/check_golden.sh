#!/usr/bin/env bash
# Replays golden recordings with --fast and compares what each prints (its runs' ends, the
# hash over every page it flipped, the recorded time) with the file stored beside it.
#   check_golden.sh [--update] FAIRWAY GAME_FOLDER RECORDING...
# --update rewrites the stored page hashes, but only where the ends are still the same: a
# change of play cannot be taken in this way, its recordings must be made again. Beside each
# recording a list of every page's short hash (NAME.pages) lets --update find the first page
# that changed; it writes that page as a picture into $GOLDEN_REVIEW and names it, for a look
# before the new hashes are committed. ($GOLDEN_PAGES: the golden_pages tool.)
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
review=${GOLDEN_REVIEW:-${TMPDIR:-/tmp}/golden-review}

# Stores the recording's page list anew and names the first page that changed, as a picture.
store_pages() {
  local recording=$1 pages=$2 name=$3 got=$4 replayed
  if [ -z "${GOLDEN_PAGES:-}" ]; then
    echo "FAIL $name: no golden_pages tool to list the pages with (GOLDEN_PAGES)" >&2
    return 1
  fi
  mkdir -p "$review"
  rm -f "$review/$name"-page-*.bmp
  replayed=$("$GOLDEN_PAGES" "$recording" "$pages" "$pages.new" "$review/$name" 2>/dev/null)
  if [ "$(grep -v '^review: ' <<<"$replayed")" != "$got" ]; then
    echo "FAIL $name: the page lister's replay differs from the game's" >&2
    rm -f "$pages.new"
    return 1
  fi
  mv "$pages.new" "$pages"
  echo "$name: first changed page for review: $(sed -n 's/^review: //p' <<<"$replayed")"
}

for recording in "$@"; do
  stored=${recording%.rec}.expected
  pages=${recording%.rec}.pages
  name=$(basename "$recording" .rec)
  # No display at all: a fast replay needs none.
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --replay "$recording" --fast 2>"${TMPDIR:-/tmp}/golden-$$.err")
  code=$?
  errors=$(cat "${TMPDIR:-/tmp}/golden-$$.err")
  rm -f "${TMPDIR:-/tmp}/golden-$$.err"
  [ -n "$errors" ] && echo "$name: $errors" >&2
  # A replay that reaches a start-up failure exits 1 and prints less: what it prints decides.
  if [ $code -ne 0 ] && [ $code -ne 1 ]; then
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
    if [ -f "$stored" ] && [ "$(cat "$stored")" = "$got" ] &&
      [ "$(head -n 1 "$pages" 2>/dev/null)" = "$(grep '^pages ' <<<"$got")" ]; then
      echo "$name: unchanged"
    else
      store_pages "$recording" "$pages" "$name" "$got" || { status=1; continue; }
      printf '%s\n' "$got" >"$stored"
      echo "$name: stored $(grep '^pages ' "$stored")"
    fi
  elif [ "$(cat "$stored" 2>/dev/null)" != "$got" ]; then
    echo "FAIL $name: the replay differs from $stored" >&2
    diff "$stored" <(printf '%s\n' "$got") >&2
    status=1
  elif [ "$(head -n 1 "$pages" 2>/dev/null)" != "$(grep '^pages ' "$stored")" ]; then
    # Else the next change of pictures would be taken in with no page to look at.
    echo "FAIL $name: $pages is missing or not that of $stored; store with golden_hashes" >&2
    status=1
  else
    echo "$name: as stored"
  fi
done
exit $status

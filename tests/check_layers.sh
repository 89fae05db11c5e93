#!/usr/bin/env bash
# Every #include under src/ runs downward through the layers of docs/layers.txt, and no game file
# is longer than 320 lines unless the list names it with a reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layers="$root/docs/layers.txt"
cd "$root/src"

awk -v layers="$layers" '
  FNR == NR {
    if ($0 ~ /^[0-9]+ /) for (i = 2; i <= NF; ++i) level[$i] = $1
    else if ($1 == "long") long[$2] = 1
    next
  }
  FNR == 1 {
    checkLength()
    file = FILENAME
    sub(/^\.\//, "", file)
    folder = file
    sub(/\/[^\/]*$/, "", folder)
    if (!(folder in level) && !(folder in unlisted)) {
      unlisted[folder] = 1
      printf "%s: folder not in docs/layers.txt\n", folder
      bad = 1
    }
  }
  /^#include "/ {
    target = $0
    sub(/^#include "/, "", target)
    sub(/".*/, "", target)
    to = target
    if (to !~ /\//) next
    sub(/\/[^\/]*$/, "", to)
    if (to == folder) next
    if (!(to in level)) {
      printf "%s:%d: includes %s from a folder not in docs/layers.txt\n", file, FNR, target
      bad = 1
    } else if ((folder in level) && level[to] + 0 >= level[folder] + 0) {
      printf "%s:%d: includes %s, which is not on a lower layer than %s\n", file, FNR, target, folder
      bad = 1
    }
  }
  { lines = FNR }
  END {
    checkLength()
    exit bad
  }
  function checkLength() {
    if (file != "" && lines > 320 && !(file in long)) {
      printf "%s: %d lines, over 320 and not named in docs/layers.txt\n", file, lines
      bad = 1
    }
  }
' "$layers" $(find . -name '*.cpp' -o -name '*.h' | sort)
echo "every include runs downward; no file is too long"

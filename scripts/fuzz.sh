#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each (in parallel) for the given
# number of seconds on its seed corpus. Findings land in build-fuzz/artifacts/<name>/.
#   scripts/fuzz.sh <seconds> [bmp_fuzz artlist_fuzz ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh <seconds> [target...]}
shift
build="$root/build-fuzz"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFAIRWAY_FUZZ=ON -DFAIRWAY_SANITIZE=OFF -DFAIRWAY_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/logs"
pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  # A picture may claim 8191 x 65535 pixels (2 GB); the limits leave room for one.
  "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" \
    "$build/corpus/$name" "$root/fuzz/corpus/$name" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)
  findings=$(find "$build/artifacts/${target%_fuzz}" -type f | wc -l)
  echo "$target: ${runs:-?} executions, $findings findings (log: $build/logs/$target.log)"
  [ "$findings" -eq 0 ] || status=1
done
exit $status

#!/usr/bin/env bash
# The board's figures on its two stores, with a private PostgreSQL server of their own (as the
# tests have it): verification throughput with 1, 2 and 4 boards, and the API's latency at 64
# clients with 100,000 rows. Arguments go to the benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DFAIRWAY_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fairway_board_bench

server=$(mktemp -d /tmp/fairway-pg-bench-XXXXXX)
trap 'bash "$root/tests/pg/pg_server.sh" stop "$server"' EXIT
bash "$root/tests/pg/pg_server.sh" start "$server"
echo "cores: $(nproc)"
FAIRWAY_BENCH_PG_HOST=$server "$build/bench/board/fairway_board_bench" "$@"

#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, then the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"

export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# The player's own settings stay out of every test (CTest gives each test a folder of its own).
XDG_CONFIG_HOME=$(mktemp -d /tmp/fairway-test-settings-XXXXXX)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

echo "== build and test (RelWithDebInfo)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S "$root" -B "$root/build-san" -DCMAKE_BUILD_TYPE=Debug -DFAIRWAY_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build-san" -j "$jobs"
(cd "$root/build-san" && ctest --output-on-failure -j "$jobs" --timeout 900)

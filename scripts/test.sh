#!/usr/bin/env bash
# The test command: set-up; the Release build a user makes (libraries, game, server, benchmarks)
# and a run of its installed copy; the whole suite once, under the sanitizers; a short run of each
# fuzz target; the determinism check when present. Each step prints its wall and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() {
  local name=$1
  shift
  local TIMEFORMAT="test.sh: $name: %R s wall, %U s user, %S s sys"
  time "$@"
}

step setup scripts/setup.sh
step release-build scripts/build.sh release
step install-check scripts/check_install.sh build/release
step sanitize-build scripts/build.sh sanitize
step sanitize-tests env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j "$jobs"
step fuzz-build scripts/build.sh fuzz
step fuzz-runs ctest --preset fuzz -j "$jobs"
if [ -x scripts/determinism.sh ]; then
  step determinism scripts/determinism.sh
fi

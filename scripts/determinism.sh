#!/usr/bin/env bash
# Builds the rules and the determinism check twice in separate trees, with g++ and libstdc++ and
# with clang++ and libc++, and runs both: the seeded play must hash to the same constants under
# each (the check fails otherwise).
# Usage: scripts/determinism.sh [build dir]   (default build; trees determinism-gcc, determinism-libcxx)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:-$root/build}"
jobs="${JOBS:-2}"

check() {
  local name=$1 cxx=$2 flags=$3
  local build="$base/determinism-$name"
  cmake -S "$root/tests/determinism" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  printf '%s: ' "$name"
  "$build/determinism"
}

check gcc g++ ""
check libcxx clang++ "-stdlib=libc++"

#!/usr/bin/env bash
# Builds the rules and the determinism check with clang++ and libc++ in a separate tree and runs
# it: the seeded play must hash to the same values as under g++ and libstdc++.
# Usage: scripts/determinism.sh [build dir]   (default build/determinism-libcxx)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/determinism-libcxx}"
jobs="${JOBS:-2}"

cmake -S "$root/tests/determinism" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
  -DCMAKE_EXE_LINKER_FLAGS="-stdlib=libc++" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
"$build/determinism"

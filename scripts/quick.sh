#!/usr/bin/env bash
# The edit-test loop: builds the quick test programs (the rules, the engine, one game folder
# each, the platform services, the HTTP client; no game server, no whole game) in the default
# preset and runs them. No set-up, no sudo. Arguments go to ctest (e.g. -R Config).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target quick_tests
ctest --preset default -L quick -j "$jobs" "$@"

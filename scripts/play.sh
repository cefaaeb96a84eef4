#!/usr/bin/env bash
# Starts the game in a window: set-up and build first (the game and the local server it starts,
# not the tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default twinline twinline-server
exec build/default/twinline "$@"

#!/usr/bin/env bash
# Starts the game in a window: set-up and build first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
exec build/default/twinline "$@"

#!/usr/bin/env bash
# A short fuzz run for the test suite: the seeds stay read-only; what the run finds, and any
# crash input, goes to a temporary folder that is removed afterwards (kept and named on failure).
set -uo pipefail
target=$1 seeds=$2 seconds=${3:-5}
work=$(mktemp -d)
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work" "$seeds" 2>"$work/log"
rc=$?
if [ $rc -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "fuzz run failed ($rc); inputs and log kept in $work"
  exit $rc
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ +DONE' "$work/log"
rm -rf "$work"

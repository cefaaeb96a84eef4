#!/usr/bin/env bash
# The test command: set-up; three builds side by side (the Release build a user makes, without
# the test programs; the suite and the fuzz targets under the sanitizers, with clang; the browser
# game); a run of the installed Release copy; the whole suite once, fuzz targets' short runs
# included, with the determinism check and the thread-sanitizer build beside it; the connection
# layer under the thread sanitizer; the browser tests in a real browser. Each step prints when
# it started, its wall and its CPU time.
#
# Steps that wait on nothing of each other run side by side: the Release build and the browser
# game's build (then its tests) beside the sanitize build and its tests, the builds at a lower
# priority, so that they fill what the critical path (sanitize build, then its tests) leaves of
# the cores instead of slowing it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
start=$(date +%s)
export start
mkdir -p build/logs

step() {
  local name=$1
  shift
  local TIMEFORMAT="test.sh: $name: started at +$(($(date +%s) - start)) s, %R s wall, %U s user, %S s sys"
  time "$@"
}
export -f step

# A chain of steps in the background, its output in build/logs/NAME.log; `finish NAME` waits
# for it. Each runs in a process group of its own, stopped whole when this script ends early.
declare -A pids
background() {
  local name=$1
  shift
  setsid bash -c '"$@"' "$name" "$@" >"build/logs/$name.log" 2>&1 &
  pids[$name]=$!
}
stop_background() {
  for pid in "${pids[@]}"; do kill -- -"$pid" 2>/dev/null || true; done
}
trap stop_background EXIT
finish() {
  local name=$1
  if wait "${pids[$name]}"; then
    unset "pids[$name]"
    grep '^test.sh:' "build/logs/$name.log"
  else
    tail -n 80 "build/logs/$name.log"
    echo "test.sh: $name failed (log: build/logs/$name.log)"
    exit 1
  fi
}

# The Release build, then a mark with its exit code for the browser tests, which use its server.
release_chain() {
  local rc=0
  step release-build nice -n 5 scripts/build.sh release || rc=$?
  echo "$rc" >build/logs/release.done
  return "$rc"
}
# The browser game, then (once the Release build is there) its tests in a real browser.
browser_chain() {
  step web-build nice -n 10 scripts/web.sh || return 1
  until [ -e build/logs/release.done ]; do sleep 1; done
  [ "$(cat build/logs/release.done)" = 0 ] || { echo "test.sh: no Release build for the browser tests"; return 1; }
  step browser-tests scripts/browser_test.sh
}
# The determinism check, then the thread-sanitizer build.
checks_chain() {
  if [ -x scripts/determinism.sh ]; then
    step determinism nice -n 5 scripts/determinism.sh || return 1
  fi
  step tsan-build nice -n 5 scripts/build.sh tsan
}
export -f release_chain browser_chain checks_chain

# A step in the foreground runs in a subshell of its own: its CPU time then leaves out the
# background steps this shell reaps meanwhile.
run() { (step "$@"); }

run setup scripts/setup.sh

# The browser game and its tests in a real browser. No emscripten, no browser game: a failure,
# never a silent skip.
if [ ! -x scripts/web.sh ]; then
  echo "test.sh: scripts/web.sh is missing: the browser game cannot be built" >&2
  exit 1
fi

rm -f build/logs/release.done
background release release_chain
background browser browser_chain
run sanitize-build scripts/build.sh sanitize

finish release
run install-check scripts/check_install.sh build/release
# Beside the suite, which leaves part of the cores idle while its tests wait on servers: the
# determinism check, and the build of the connection layer's threads under the thread sanitizer
# (its tests alone, in a build of their own: it cannot be combined with the sanitizers above).
background checks checks_chain
# One test more than there are cores: many of them spend much of their time waiting on servers
# (on 2 cores the suite alone takes 114 s at 3 at a time, about 137 s at 2).
run sanitize-tests env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j "$((jobs + 1))"
finish checks
run tsan-tests ctest --preset tsan -j "$jobs"
finish browser
echo "test.sh: all steps passed in $(($(date +%s) - start)) s"

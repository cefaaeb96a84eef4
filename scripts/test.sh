#!/usr/bin/env bash
# The test command: set-up; two builds side by side (the Release build a user makes, without the
# test programs; the suite and the fuzz targets under the sanitizers, with clang); a run of the
# installed Release copy; the whole suite once, fuzz targets' short runs included; the
# connection layer's tests under the thread sanitizer; the determinism check when present. Each
# step prints its wall and CPU time.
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

# Side by side, the builds keep both cores busy: one alone leaves a core idle while it links
# or waits on a large unit. The Release build logs to a file, shown when it fails.
mkdir -p build
step release-build scripts/build.sh release >build/release-build.log 2>&1 &
release_pid=$!
sanitize_rc=0
# In a subshell, so that its CPU time leaves out the Release build, reaped meanwhile by this shell.
(step sanitize-build scripts/build.sh sanitize) || sanitize_rc=$?
if wait "$release_pid"; then
  grep '^test.sh:' build/release-build.log
else
  tail -n 80 build/release-build.log
  echo "test.sh: the Release build failed (log: build/release-build.log)"
  exit 1
fi
[ "$sanitize_rc" -eq 0 ] || exit "$sanitize_rc"

step install-check scripts/check_install.sh build/release
step sanitize-tests env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j "$jobs"
# The connection layer's threads under the thread sanitizer: its tests alone, in a build of
# their own (the sanitizers above cannot be combined with this one).
step tsan-build scripts/build.sh tsan
step tsan-tests ctest --preset tsan -j "$jobs"
if [ -x scripts/determinism.sh ]; then
  step determinism scripts/determinism.sh
fi
# The browser game and its tests in a real browser. No emscripten, no browser game: a failure,
# never a silent skip.
if [ ! -x scripts/web.sh ]; then
  echo "test.sh: scripts/web.sh is missing: the browser game cannot be built" >&2
  exit 1
fi
step web-build scripts/web.sh
step browser-tests scripts/browser_test.sh

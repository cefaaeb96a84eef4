#!/usr/bin/env bash
# The browser tests: the built browser game (build/web/site, from scripts/web.sh) served by a real
# twinline-server --web on 127.0.0.1, in Debian's chromium driven by Playwright (playwright-core
# from npm, locked in tests/web/package-lock.json; no browser is downloaded).
# Usage: scripts/browser_test.sh [node --test arguments, e.g. a test file]
# TWINLINE_SERVER picks the server binary (default: the Release build's), TWINLINE_WEB_SITE the site.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' scripts/browser-packages.txt)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "browser_test.sh: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  # Another apt (an unattended upgrade, a second set-up) may hold the dpkg lock: wait for it.
  apt_wait=(-o DPkg::Lock::Timeout=600)
  $sudo_cmd apt-get "${apt_wait[@]}" update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

site=${TWINLINE_WEB_SITE:-$root/build/web/site}
server=${TWINLINE_SERVER:-$root/build/release/server/twinline-server}
if [ ! -f "$site/index.html" ]; then
  echo "browser_test.sh: no browser game in $site (build it with scripts/web.sh)" >&2
  exit 1
fi
if [ ! -x "$server" ]; then
  echo "browser_test.sh: no server at $server (scripts/build.sh release, or set TWINLINE_SERVER)" >&2
  exit 1
fi

# The web app's icons are the game's own icon: they must match what the game draws today.
game=$(dirname "$(dirname "$server")")/twinline
if [ -x "$game" ]; then
  icons=$(mktemp -d)
  trap 'rm -rf "$icons"' EXIT
  scripts/web_icons.sh "$game" "$icons" >/dev/null
  for f in icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png apple-touch-icon.png favicon.ico; do
    if ! cmp -s "$icons/$f" "src/platform/web/pwa/$f"; then
      echo "browser_test.sh: src/platform/web/pwa/$f is not the game's icon any more: run scripts/web_icons.sh" >&2
      exit 1
    fi
  done
fi

cd tests/web
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
export TWINLINE_WEB_SITE=$site TWINLINE_SERVER=$server
if [ $# -eq 0 ]; then set -- *.test.mjs; fi
# Two files at a time: each has its own server, port and profile, and much of a file's time is
# waiting on the page (117 s one by one, 84 s two at a time, on 2 cores).
node --test --test-concurrency=2 "$@"

#!/usr/bin/env bash
# Installs a build to a temporary prefix, checks the desktop entry and icon, moves the prefix,
# and runs the installed game there with one driver command: it must find its own assets, not
# the source tree's.
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >/dev/null
# The desktop names the game and shows its icon (in the launcher and on reminders).
for f in share/applications/twinline.desktop share/icons/hicolor/256x256/apps/twinline.png; do
  [ -s "$work/first/$f" ] || { echo "check_install: $f was not installed"; exit 1; }
done
mv "$work/first" "$work/moved"
# A scene only the installed copy has proves which asset folder the game reads.
cp "$work/moved/share/twinline/assets/scenes/Title.json" "$work/moved/share/twinline/assets/scenes/InstallProbe.json"
answer=$(printf '%s\n' "{\"cmd\":\"start\",\"dataDir\":\"$work/data\",\"seed\":1,\"scene\":\"InstallProbe\"}" |
  env -u TWINLINE_ASSET_DIR "$work/moved/bin/twinline" --headless --drive 2>"$work/log") || {
  cat "$work/log"
  echo "check_install: the installed game failed"
  exit 1
}
case $answer in
  *'"ok":true'*'"scene":"InstallProbe"'* | *'"scene":"InstallProbe"'*'"ok":true'*) echo "check_install: installed copy runs from its own assets" ;;
  *)
    echo "check_install: unexpected answer: $answer"
    cat "$work/log"
    exit 1
    ;;
esac

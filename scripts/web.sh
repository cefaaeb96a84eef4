#!/usr/bin/env bash
# Builds the browser version of the game into build/web/site/ (index.html, app.js, app.wasm,
# app.data with the assets and the cut fonts). It sets itself up on a fresh Debian 12: the
# packages of scripts/web-packages.txt, and the C libraries from Debian's source packages,
# built once into ${XDG_CACHE_HOME:-~/.cache}/twinline/weblibs/<key>.
#   scripts/web.sh [-j JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: scripts/web.sh [-j JOBS]" >&2; exit 2 ;;
  esac
done

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/web-packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  # Another apt (an unattended upgrade, a second set-up) may hold the dpkg lock: wait for it.
  apt_wait=(-o DPkg::Lock::Timeout=600)
  $sudo_cmd apt-get "${apt_wait[@]}" update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
# emcc's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs

libs=$("$root/cmake/web/build-libs.sh" "$here/web-sources.txt" "$jobs" | tail -n 1)

out=$root/build/web
site=$out/site
stage=$out/data
rm -rf "$stage"
mkdir -p "$stage/fonts" "$site"

# The data package: the game's assets (no desktop launcher file) and fonts cut to the
# characters the game draws.
(cd "$root/assets" && find . -type f \( -name '*.json' -o -name '*.txt' \) -print0 |
  xargs -0 cp --parents -t "$stage")
chars=$(/usr/bin/python3 "$root/cmake/web/font-chars.py" "$root")
subset() { # source output extra-args...
  local src=$1 dst=$2
  shift 2
  /usr/bin/python3 -m fontTools.subset "$src" --unicodes="$chars" --output-file="$stage/fonts/$dst" "$@"
}
noto=/usr/share/fonts/truetype/noto
subset $noto/NotoSans-Regular.ttf NotoSans-Regular.ttf --no-hinting
subset $noto/NotoSans-Bold.ttf NotoSans-Bold.ttf --no-hinting
korean=(--font-number=1 --no-hinting --desubroutinize --drop-tables+=vhea,vmtx,VORG,BASE
  --layout-features=kern,liga,ccmp,locl,mark,mkmk)
cjk=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
subset $cjk NotoSansKR-Regular.otf "${korean[@]}"
# The fuller Korean font, beside the page and not in its data: fetched only once the game has to
# draw a syllable the cut above lacks (all 11,172 syllables would be about 4 times its size).
/usr/bin/python3 -m fontTools.subset $cjk --unicodes="$(/usr/bin/python3 "$root/cmake/web/font-chars.py" "$root" --hangul)" \
  --output-file="$site/NotoSansKR-Full.otf" "${korean[@]}"
subset $noto/NotoColorEmoji.ttf NotoColorEmoji.ttf

flags="-Oz -DNDEBUG"
emcmake cmake -S "$root" -B "$out" -G "Unix Makefiles" -DTWINLINE_WEB_LIBS="$libs" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS="-fwasm-exceptions" \
  -DCMAKE_CXX_FLAGS_MINSIZEREL="$flags" -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL="-Oz" \
  -DTWINLINE_BUILD_TESTS=OFF -DTWINLINE_BUILD_BENCH=OFF -DTWINLINE_BUILD_SERVER=OFF \
  -DTWINLINE_WERROR=ON -DCMAKE_OPTIMIZE_DEPENDENCIES=ON >"$out/configure.log" || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" --target twinline_web -j "$jobs"

pack_log=$out/file_packager.log
python3 /usr/share/emscripten/tools/file_packager.py "$site/app.data" --preload "$stage@/assets" \
  --js-output="$site/app.data.js" >"$pack_log" 2>&1 || { cat "$pack_log"; exit 1; }
# The loading bar's totals: the sizes of what the page loads, as decoded.
sed -e "s/@WASM_BYTES@/$(stat -c %s "$site/app.wasm")/" -e "s/@DATA_BYTES@/$(stat -c %s "$site/app.data")/" \
  "$root/src/platform/web/shell/index.html" >"$site/index.html"
# The installable-app files (manifest, service worker, icons) come with the server side of the
# browser build.
for pwa in "$root/src/platform/web/pwa" "$root/platform/web/pwa"; do
  if [ -d "$pwa" ]; then cp -r "$pwa/." "$site/"; fi
done

echo "web: built $site"
total=0
while IFS= read -r f; do
  size=$(stat -c %s "$site/$f")
  gz=$(gzip -9c "$site/$f" | wc -c)
  # The fuller Korean font is fetched late, by few players: not part of what a start loads.
  if [ "$f" = NotoSansKR-Full.otf ]; then
    printf '  %-24s %9d bytes %9d gzip (fetched late)\n' "$f" "$size" "$gz"
    continue
  fi
  total=$((total + gz))
  printf '  %-24s %9d bytes %9d gzip\n' "$f" "$size" "$gz"
done < <(cd "$site" && find . -type f -printf '%P\n' | sort)
awk -v t="$total" 'BEGIN { printf "  %-24s %9s       %9d gzip (%.2f MB)\n", "everything the page loads", "", t, t / 1048576 }'

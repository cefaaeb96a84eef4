#!/usr/bin/env bash
# Builds the C libraries of the browser game from Debian's source packages with emscripten,
# into a prefix under the user's cache, keyed by the source versions, the flags and this file.
# Prints the prefix on its last line. A second run with the same key does nothing.
#   build-libs.sh SOURCES_LIST JOBS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sources_list=$1
jobs=${2:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/twinline
lib_flags="-Oz -DNDEBUG"
key=$( { grep -v -E '^\s*(#|$)' "$sources_list"; echo "$lib_flags"; emcc --version | head -1; cat "$0"; } |
       sha256sum | cut -c1-16)
prefix=$cache/weblibs/$key
if [ -f "$prefix/.complete" ]; then
  echo "web libs: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

# Debian's source index through a private apt configuration: the system's lists stay untouched.
apt_dir=$cache/apt
mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,etc}
echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt_dir/etc/sources.list"
cat > "$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/etc/sources.list";
Dir::Etc::SourceParts "$apt_dir/etc/none";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
EOF
src_dir=$cache/websrc
mkdir -p "$src_dir"

fetch_source() { # name version -> prints the unpacked directory
  local name=$1 version=$2 plain=${2#*:}
  local dir=$src_dir/$name-$plain
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dir.dl"
    mkdir -p "$dir.dl"
    if ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
      APT_CONFIG=$apt_dir/apt.conf apt-get update -q >&2
    fi
    ( cd "$dir.dl" && APT_CONFIG=$apt_dir/apt.conf apt-get source -q --download-only "$name=$version" >&2 ) || {
      APT_CONFIG=$apt_dir/apt.conf apt-get update -q >&2
      ( cd "$dir.dl" && APT_CONFIG=$apt_dir/apt.conf apt-get source -q --download-only "$name=$version" >&2 )
    }
    dpkg-source --no-check -x "$dir.dl"/*.dsc "$dir" >&2
    rm -rf "$dir.dl"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

declare -A src
while read -r name version; do
  src[$name]=$(fetch_source "$name" "$version")
done < <(grep -v -E '^\s*(#|$)' "$sources_list")

# Installed straight into the final path (the libraries' config files keep absolute paths);
# only the marker written at the end makes the prefix count as built.
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work/build"
stage=$prefix
mkdir -p "$stage"
logs=$work/logs
mkdir -p "$logs"

cmake_lib() { # name source-dir extra-args...
  local name=$1 dir=$2
  shift 2
  emcmake cmake -S "$dir" -B "$work/build/$name" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS_MINSIZEREL="$lib_flags" \
    -DCMAKE_CXX_FLAGS_MINSIZEREL="$lib_flags" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" -DCMAKE_PREFIX_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$logs/$name.log" 2>&1
  cmake --build "$work/build/$name" -j "$jobs" >>"$logs/$name.log" 2>&1
  cmake --install "$work/build/$name" >>"$logs/$name.log" 2>&1
  echo "web libs: $name built" >&2
}

build_zlib() {
  # Its CMake wants a file the +dfsg tarball lacks; the configure script works.
  cp -a "${src[zlib]}" "$work/build/zlib"
  ( cd "$work/build/zlib" && CFLAGS="$lib_flags" emconfigure ./configure --static --prefix="$stage" &&
    emmake make -j "$jobs" libz.a && emmake make install ) >"$logs/zlib.log" 2>&1
  echo "web libs: zlib built" >&2
}

sdl=(-DSDL2_DIR="$stage/lib/cmake/SDL2")
chain_fonts() {
  build_zlib
  cmake_lib libpng "${src[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_ROOT="$stage"
  cmake_lib freetype "${src[freetype]}" -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DZLIB_ROOT="$stage"
  cmake_lib harfbuzz "${src[harfbuzz]}" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
}
chain_sdl() {
  # SDL's configure is two minutes of serial checks: run it beside the font chain.
  cmake_lib sdl2 "${src[libsdl2]}" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

failed=0
chain_sdl & sdl_pid=$!
chain_fonts || failed=1
wait $sdl_pid || failed=1
if [ $failed -ne 0 ]; then
  echo "web libs: a library failed; logs in $logs" >&2
  tail -n 30 "$logs"/*.log >&2
  exit 1
fi

pids=()
cmake_lib sdl2_ttf "${src[libsdl2-ttf]}" "${sdl[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
  -DSDL2TTF_SAMPLES=OFF & pids+=($!)
# Downloaded avatars may be JPEG: the stb_image of the source package reads JPEG and PNG.
cmake_lib sdl2_image "${src[libsdl2-image]}" "${sdl[@]}" -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF & pids+=($!)
# Every sound is synthesized in the game: the mixer needs no decoder.
cmake_lib sdl2_mixer "${src[libsdl2-mixer]}" "${sdl[@]}" -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF & pids+=($!)
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if [ $failed -ne 0 ]; then
  echo "web libs: an SDL add-on failed; logs in $logs" >&2
  tail -n 30 "$logs"/*.log >&2
  exit 1
fi

rm -rf "$work"
touch "$prefix/.complete"
echo "web libs: built into $prefix" >&2
echo "$prefix"

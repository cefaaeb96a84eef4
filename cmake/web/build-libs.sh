#!/usr/bin/env bash
# Builds the C libraries of the browser game from Debian's source packages with emscripten,
# into a prefix under the user's cache, keyed by the source versions, the flags and the recipe
# (this file and libs/CMakeLists.txt).
# Prints the prefix on its last line. A second run with the same key does nothing.
#   build-libs.sh SOURCES_LIST JOBS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sources_list=$1
jobs=${2:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/twinline
lib_flags="-Oz -DNDEBUG"
key=$( { grep -v -E '^\s*(#|$)' "$sources_list"; echo "$lib_flags"; emcc --version | head -1;
         cat "$0" "$here/libs/CMakeLists.txt"; } |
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

# One project of our own builds them all (cmake/web/libs): no library's configure probing. Its
# compiles call emscripten's clang straight, with the flags emcc would give it (`emcc --cflags`,
# the same objects): emcc's own start-up would cost more than many of these small files do.
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
log=$work/build.log
llvm=$(em-config LLVM_ROOT)
clang_v=$(em-config CLANG_ADD_VERSION)
llvm_v=$(em-config LLVM_ADD_VERSION)
clang=$llvm/clang${clang_v:+-$clang_v}
em_flags=$(emcc --cflags $lib_flags)
if ! { cmake -S "$here/libs" -B "$work" -G "Unix Makefiles" \
         -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$llvm/clang++${clang_v:+-$clang_v}" \
         -DCMAKE_AR="$llvm/llvm-ar${llvm_v:+-$llvm_v}" -DCMAKE_RANLIB="$llvm/llvm-ranlib${llvm_v:+-$llvm_v}" \
         -DCMAKE_C_FLAGS="$em_flags" -DCMAKE_CXX_FLAGS="$em_flags" -DCMAKE_BUILD_TYPE=Wasm \
         -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DCMAKE_INSTALL_PREFIX="$prefix" \
         -DZLIB_SRC="${src[zlib]}" -DPNG_SRC="${src[libpng1.6]}" -DFREETYPE_SRC="${src[freetype]}" \
         -DHARFBUZZ_SRC="${src[harfbuzz]}" -DSDL_SRC="${src[libsdl2]}" -DSDL_TTF_SRC="${src[libsdl2-ttf]}" \
         -DSDL_IMAGE_SRC="${src[libsdl2-image]}" -DSDL_MIXER_SRC="${src[libsdl2-mixer]}" &&
       cmake --build "$work" -j "$jobs" && cmake --install "$work"; } >"$log" 2>&1; then
  echo "web libs: the build failed; its log: $log" >&2
  tail -n 30 "$log" >&2
  exit 1
fi

rm -rf "$work"
touch "$prefix/.complete"
echo "web libs: built into $prefix" >&2
echo "$prefix"

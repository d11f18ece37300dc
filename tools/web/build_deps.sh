#!/usr/bin/env bash
# Builds the libraries of the web build from Debian's own source packages with emscripten, once,
# into a cache outside the clone: $TILETRAY_WEB_DEPS_ROOT/<key>/{include,lib,lib/pkgconfig}.
# The key covers the source versions apt offers, the compiler's version and this script, so a
# change to any of them builds a new set and an unchanged one is found again in a fraction of a
# second. Prints the folder as its last line.
#
#   tools/web/build_deps.sh [--key]     (--key: print the folder without building)
#
# JOBS sets the parallel jobs (default: every core).
set -euo pipefail

ROOT_DIR="${TILETRAY_WEB_DEPS_ROOT:-$HOME/.cache/tiletray/web-deps}"
JOBS="${JOBS:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The Debian source packages, in build order.
SOURCES=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf sqlite3)

say() { printf '\033[1m%s\033[0m\n' "$*" >&2; }

# The versions apt offers for a source package, newest first.
versions_newest_first() {
  local list=() v i j t
  while read -r v; do list+=("$v"); done < <(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  for ((i = 0; i < ${#list[@]}; i++)); do
    for ((j = i + 1; j < ${#list[@]}; j++)); do
      if dpkg --compare-versions "${list[j]}" gt "${list[i]}"; then
        t="${list[i]}" list[i]="${list[j]}" list[j]="$t"
      fi
    done
  done
  [ ${#list[@]} -gt 0 ] && printf '%s\n' "${list[@]}"
}

cache_key() {
  local pkg v
  {
    printf 'emscripten %s\n' "$(dpkg-query -W -f='${Version}' emscripten)"
    printf 'nlohmann-json3-dev %s\n' "$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"
    for pkg in "${SOURCES[@]}"; do
      v="$(versions_newest_first "$pkg" | head -n 1)"
      if [ -z "$v" ]; then
        echo "no source package $pkg: is there a deb-src entry? (./dev web adds one)" >&2
        return 1
      fi
      printf '%s %s\n' "$pkg" "$v"
    done
    sha256sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1
  } | sha256sum | cut -c1-16
}

key="$(cache_key)"
PREFIX="$ROOT_DIR/$key"
if [ "${1:-}" = "--key" ]; then
  printf '%s\n' "$PREFIX"
  exit 0
fi
if [ -f "$PREFIX/versions.txt" ]; then
  printf '%s\n' "$PREFIX"
  exit 0
fi

WORK="$ROOT_DIR/$key.work"
STAGE="$ROOT_DIR/$key.stage"
rm -rf "$WORK" "$STAGE"
mkdir -p "$WORK" "$STAGE"
say "building the web libraries into $PREFIX (logs: $WORK/*.log)"

# The newest version of a source package that the mirrors serve (a security update can be listed
# before its files reach the mirror), unpacked with Debian's patches applied, each package in a
# folder of its own. Prints the unpacked folder.
unpack() {
  local pkg="$1" v
  mkdir -p "$WORK/$pkg"
  while read -r v; do
    if (cd "$WORK/$pkg" && apt-get source -qq --only-source "$pkg=$v" >>"$LOG" 2>&1); then
      printf '%s %s\n' "$pkg" "$v" >>"$STAGE/versions.txt"
      find "$WORK/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1
      return 0
    fi
    echo "$pkg $v: not served, trying an older version" >>"$LOG"
  done < <(versions_newest_first "$pkg")
  echo "cannot fetch the source of $pkg (see $LOG)" >&2
  return 1
}

# No threads: the page then needs no cross-origin isolation headers, and SDL's audio runs from the
# browser's audio callback on the main thread anyway. USE_SDL=0 keeps emscripten's own SDL 1
# headers out of the include path.
export CFLAGS="-O2 -sUSE_SDL=0"
export CXXFLAGS="-O2 -sUSE_SDL=0"
# emconfigure and emcmake point pkg-config at emscripten's own folders and add this one.
export EM_PKG_CONFIG_PATH="$STAGE/lib/pkgconfig"

cmake_build() {
  local src="$1"
  shift
  local build="$src/_web"
  emcmake cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$STAGE" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$STAGE" \
    -DCMAKE_FIND_ROOT_PATH="$STAGE" \
    -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    "$@" >>"$LOG" 2>&1 &&
    cmake --build "$build" -j "$JOBS" >>"$LOG" 2>&1 &&
    cmake --install "$build" >>"$LOG" 2>&1
}

# Runs one library's build with its log and time. A function run as a condition runs without
# `set -e`, so each build function returns on its own failures.
build() {
  local name="$1" t0=$SECONDS
  shift
  LOG="$WORK/$name.log"
  say "  $name"
  if ! "$@"; then
    echo "$name failed; the end of $LOG:" >&2
    tail -n 30 "$LOG" >&2
    return 1
  fi
  echo "$name: $((SECONDS - t0)) s" >>"$STAGE/times.txt"
}

# The SDL add-ons write their .pc file only for a shared build; a static one needs its
# dependencies among the Requires, so a plain `pkg-config SDL2_ttf` links them too.
write_pc() {
  local src="$1" name="$2" requires="$3" version
  version="$(sed -n 's/^set(MAJOR_VERSION \(.*\))/\1/p; s/^set(MINOR_VERSION \(.*\))/.\1/p;
    s/^set(MICRO_VERSION \(.*\))/.\1/p' "$src/CMakeLists.txt" | tr -d '\n')"
  sed -e "s|@prefix@|$PREFIX|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${exec_prefix}/lib|' \
    -e 's|@includedir@|${prefix}/include|' -e "s|@PACKAGE@|$name|" -e "s|@VERSION@|$version|" \
    -e "s|^Requires: sdl2 >= @SDL_VERSION@|Requires: sdl2 $requires|" \
    -e '/^Requires.private:/d' -e '/^Libs.private:/d' "$src/$name.pc.in" \
    >"$STAGE/lib/pkgconfig/$name.pc"
}

zlib() {
  local src
  src="$(unpack zlib)" || return 1
  (cd "$src" && emconfigure ./configure --static --prefix="$STAGE" >>"$LOG" 2>&1 &&
    emmake make -j "$JOBS" libz.a >>"$LOG" 2>&1 && emmake make install >>"$LOG" 2>&1)
}

libpng() {
  local src
  src="$(unpack libpng1.6)" || return 1
  cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$STAGE"
}

# PNG for the colour emoji face, whose glyphs are PNG bitmaps; zlib for compressed fonts.
freetype() {
  local src
  src="$(unpack freetype)" || return 1
  cmake_build "$src" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DZLIB_ROOT="$STAGE"
}

harfbuzz() {
  local src
  src="$(unpack harfbuzz)" || return 1
  cmake_build "$src" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF \
    -DHB_BUILD_TESTS=OFF || return 1
  # Its build finds the threads library for programs of its own; the library itself is built
  # without threads and must not ask the game's link for them.
  sed -i 's/ -pthread//' "$STAGE/lib/pkgconfig/harfbuzz.pc"
}

sdl2() {
  local src
  src="$(unpack libsdl2)" || return 1
  cmake_build "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_CCACHE=OFF
}

sdl2_image() {
  local src
  src="$(unpack libsdl2-image)" || return 1
  cmake_build "$src" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF || return 1
  write_pc "$src" SDL2_image "libpng16"
}

sdl2_ttf() {
  local src
  src="$(unpack libsdl2-ttf)" || return 1
  cmake_build "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF || return 1
  write_pc "$src" SDL2_ttf "freetype2 harfbuzz"
}

# The amalgamation is generated by the package's own makefile with the build machine's compiler
# and tclsh, then compiled alone: the one file SQLite's makers recommend embedding.
sqlite3() {
  local src native version
  src="$(unpack sqlite3)" || return 1
  native="$src/_native"
  mkdir -p "$native" "$STAGE/include" "$STAGE/lib/pkgconfig"
  (cd "$native" && CFLAGS=-O2 CXXFLAGS=-O2 ../configure --disable-tcl >>"$LOG" 2>&1 &&
    make -j "$JOBS" sqlite3.c >>"$LOG" 2>&1) || return 1
  emcc $CFLAGS -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$native/sqlite3.c" -o "$native/sqlite3.o" >>"$LOG" 2>&1 || return 1
  rm -f "$STAGE/lib/libsqlite3.a"
  emar rcs "$STAGE/lib/libsqlite3.a" "$native/sqlite3.o" || return 1
  cp "$native/sqlite3.h" "$STAGE/include/" || return 1
  version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$native/sqlite3.h")"
  cat >"$STAGE/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC
}

# JSON is header-only: Debian's headers as they are, copied so the web build never searches
# /usr/include (whose C library headers are not emscripten's).
nlohmann_json() {
  cp -r /usr/include/nlohmann "$STAGE/include/" && mkdir -p "$STAGE/share/cmake" &&
    cp -r /usr/share/cmake/nlohmann_json "$STAGE/share/cmake/" || return 1
  printf 'nlohmann-json3-dev %s\n' "$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)" \
    >>"$STAGE/versions.txt"
}

started=$SECONDS
mkdir -p "$STAGE/include" "$STAGE/lib/pkgconfig"

# Most of the time goes to the configure checks, one compiler run each, so the independent
# chains run side by side, even on two cores.
(build zlib zlib && build libpng libpng && build freetype freetype &&
  build harfbuzz harfbuzz) &
fonts=$!
(build SDL2 sdl2) &
sdl=$!
(build sqlite3 sqlite3) &
sqlite=$!
failed=0
for pid in $fonts $sdl $sqlite; do wait "$pid" || failed=1; done
[ $failed -eq 0 ]
build SDL2_image sdl2_image
build SDL2_ttf sdl2_ttf
build nlohmann_json nlohmann_json

# The .pc files name the stage folder; they are moved with it.
grep -rl "$STAGE" "$STAGE" --include='*.pc' --include='*.cmake' --include='*-config' |
  xargs -r sed -i "s|$STAGE|$PREFIX|g"

printf 'emscripten %s\n' "$(dpkg-query -W -f='${Version}' emscripten)" >>"$STAGE/versions.txt"
sort -o "$STAGE/versions.txt" "$STAGE/versions.txt"
echo "total: $((SECONDS - started)) s" >>"$STAGE/times.txt"
say "  done in $((SECONDS - started)) s"
mkdir -p "$STAGE/logs"
cp "$WORK"/*.log "$STAGE/logs/"
rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
rm -rf "$WORK"
printf '%s\n' "$PREFIX"

#!/usr/bin/env bash
# Builds the C libraries the demo links (classic SDL 1.2, SDL_mixer 1.2, libogg,
# libvorbis, or Tremor for the handheld) from Debian's own source packages, for
# a target other than this machine: the browser (wasm), the GP2X itself (gp2x),
# or 64-bit Windows (win64).
#
#   bash scripts/clibs.sh wasm|gp2x|win64 PREFIX
#
# Sources are fetched once with `apt-get source` into build-clibs/src/ and
# reused; each target builds into PREFIX (headers in PREFIX/include, static
# libraries in PREFIX/lib). A finished PREFIX is left alone (PREFIX/.done).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=${1:-}
prefix=${2:-}
if [ -z "$target" ] || [ -z "$prefix" ]; then
  echo "usage: bash scripts/clibs.sh wasm|gp2x|win64 PREFIX" >&2
  exit 2
fi
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
srcroot=$root/build-clibs/src
packages=(libsdl1.2 sdl-mixer1.2 libogg libvorbis)

# apt-get source needs deb-src entries for the archive this machine already uses.
enable_sources() {
  if apt-get source --print-uris libogg >/dev/null 2>&1; then return; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Fetching library sources needs deb-src entries in apt's sources, and adding them needs root." >&2
    exit 1
  fi
  local list=/etc/apt/sources.list.d/debian.sources
  local out=/etc/apt/sources.list.d/zorvane-src.sources
  if [ -f "$list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$list" >"$out"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/zorvane-src.list
  fi
  apt-get update -qq
}

fetch_sources() {
  mkdir -p "$srcroot"
  local need=0 p
  for p in "${packages[@]}"; do
    [ -f "$srcroot/$p.dir" ] || need=1
  done
  [ "$need" -eq 1 ] || return 0
  if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev
  fi
  enable_sources
  for p in "${packages[@]}"; do
    [ -f "$srcroot/$p.dir" ] && continue
    (cd "$srcroot" && apt-get source -qq "$p" >/dev/null)
    # Remember the unpacked folder's name (it carries the upstream version).
    local dir
    dir=$(cd "$srcroot" && ls -d "$p"-*/ 2>/dev/null | head -n 1)
    [ -n "$dir" ] || dir=$(cd "$srcroot" && ls -dt */ | head -n 1)
    echo "${dir%/}" >"$srcroot/$p.dir"
  done
}

# Tremor (libvorbisidec), the integer Vorbis decoder. Its Debian packaging
# tarball is gone from the archive (404), so `apt-get source` fails; the
# original tarball is still there: fetched from the address apt gives, checked
# against the SHA-256 that apt's signed index gives for it, and unpacked.
fetch_tremor() {
  [ -f "$srcroot/libvorbisidec.dir" ] && return 0
  enable_sources
  local line url name sum
  line=$(apt-get source --print-uris libvorbisidec 2>/dev/null | awk '/\.orig\.tar/ && !n++')
  [ -n "$line" ] || { echo "apt knows no source tarball of libvorbisidec" >&2; exit 1; }
  url=$(awk '{ print $1 }' <<<"$line" | tr -d "'")
  name=$(awk '{ print $2 }' <<<"$line")
  sum=$(awk '{ print $4 }' <<<"$line" | sed 's/^SHA256://')
  if command -v curl >/dev/null; then
    curl -fsSL -o "$srcroot/$name" "$url"
  else
    wget -q -O "$srcroot/$name" "$url"
  fi
  (cd "$srcroot" && echo "$sum  $name" | sha256sum -c --quiet) ||
    { rm -f "$srcroot/$name"; echo "libvorbisidec's tarball does not match apt's checksum" >&2; exit 1; }
  local dir
  dir=$(tar tzf "$srcroot/$name" | awk -F/ 'NR == 1 { print $1 }') # all read: no SIGPIPE under pipefail
  (cd "$srcroot" && tar xzf "$name")
  echo "$dir" >"$srcroot/libvorbisidec.dir"
}

# The unpacked source folder of package $1.
srcdir() { echo "$srcroot/$(cat "$srcroot/$1.dir")"; }

# The browser: emcc from Debian's emscripten package; the page's SDL drivers
# and the list of files per library are in web/clibs.sh.
build_wasm() {
  bash "$root/web/clibs.sh" "$prefix" "$(srcdir libsdl1.2)" "$(srcdir sdl-mixer1.2)" \
    "$(srcdir libogg)" "$(srcdir libvorbis)"
}

# The GP2X: arm-none-eabi with newlib and the program's own system layer; the
# handheld's SDL drivers and the list of files per library are in gp2x/clibs.sh.
build_gp2x() {
  fetch_tremor
  bash "$root/gp2x/clibs.sh" "$prefix" "$(srcdir libsdl1.2)" "$(srcdir sdl-mixer1.2)" \
    "$(srcdir libogg)" "$(srcdir libvorbisidec)"
}

# A copy of package $1's source in folder $2, so each target configures its own.
fresh_copy() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -a "$(srcdir "$1")" "$2"
}

# 64-bit Windows with mingw-w64 (posix threads, as GoogleTest needs), static
# libraries only. SDL keeps windib video, waveout audio and Win32 threads; its
# SDLmain must not redirect standard output to stdout.txt. SDL_mixer's own
# checks see only sdl-config's flags and link -lvorbisfile alone, so without
# the prefix and the Ogg libraries spelled out it silently drops Ogg music.
build_win64() {
  local host=x86_64-w64-mingw32 work=$root/build-clibs/win64
  local common=(--host=$host --prefix="$prefix" --disable-shared --enable-static)
  export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
  export CFLAGS="-O2" CXXFLAGS="-O2" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
  local jobs
  jobs=$(nproc)

  fresh_copy libsdl1.2 "$work/sdl"
  (cd "$work/sdl" && ./configure "${common[@]}" -q \
    --disable-directx --disable-stdio-redirect --disable-rpath --disable-nasm --disable-assembly \
    --disable-video-opengl --disable-cdrom \
    && make -s -j"$jobs" && make -s install) >"$work/sdl.log" 2>&1 ||
    { tail -n 30 "$work/sdl.log" >&2; exit 1; }

  fresh_copy libogg "$work/ogg"
  (cd "$work/ogg" && ./configure "${common[@]}" -q && make -s -j"$jobs" && make -s install) \
    >"$work/ogg.log" 2>&1 || { tail -n 30 "$work/ogg.log" >&2; exit 1; }

  fresh_copy libvorbis "$work/vorbis"
  (cd "$work/vorbis" && ./configure "${common[@]}" -q --with-ogg="$prefix" --disable-oggtest \
    && make -s -j"$jobs" -C lib && make -s -C lib install && make -s install-pkgconfigDATA \
    && make -s -C include install) >"$work/vorbis.log" 2>&1 || { tail -n 30 "$work/vorbis.log" >&2; exit 1; }

  fresh_copy sdl-mixer1.2 "$work/mixer"
  (cd "$work/mixer" && ./configure "${common[@]}" -q --with-sdl-prefix="$prefix" --disable-sdltest \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" LIBS="-lvorbis -logg" \
    --enable-music-ogg --disable-music-ogg-shared --disable-music-mod --disable-music-midi \
    --disable-music-mp3 --disable-music-flac --disable-music-cmd \
    && make -s -j"$jobs" && make -s install) >"$work/mixer.log" 2>&1 ||
    { tail -n 30 "$work/mixer.log" >&2; exit 1; }
  # A mixer without Ogg would build and then play silence: refuse it here.
  $host-nm "$prefix/lib/libSDL_mixer.a" | grep -q ' T OGG_new' ||
    { echo "SDL_mixer for win64 was built without Ogg Vorbis music" >&2; exit 1; }
}

if [ -f "$prefix/.done" ]; then
  exit 0
fi
fetch_sources
case "$target" in
  wasm) build_wasm ;;
  gp2x) build_gp2x ;;
  win64) build_win64 ;;
  *)
    echo "unknown target: $target (wasm, gp2x or win64)" >&2
    exit 2
    ;;
esac
touch "$prefix/.done"

#!/usr/bin/env bash
# Builds the C libraries the demo links (classic SDL 1.2, SDL_mixer 1.2, libogg,
# libvorbis) from Debian's own source packages, for a target other than this
# machine: the browser (wasm) or the handheld's CPU (armv4t).
#
#   bash scripts/clibs.sh wasm|armv4t PREFIX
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
  echo "usage: bash scripts/clibs.sh wasm|armv4t PREFIX" >&2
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

# The unpacked source folder of package $1.
srcdir() { echo "$srcroot/$(cat "$srcroot/$1.dir")"; }

# The browser: emcc from Debian's emscripten package; the page's SDL drivers
# and the list of files per library are in web/clibs.sh.
build_wasm() {
  bash "$root/web/clibs.sh" "$prefix" "$(srcdir libsdl1.2)" "$(srcdir sdl-mixer1.2)" \
    "$(srcdir libogg)" "$(srcdir libvorbis)"
}

build_armv4t() {
  echo "armv4t: not built yet" >&2
  exit 1
}

if [ -f "$prefix/.done" ]; then
  exit 0
fi
fetch_sources
case "$target" in
  wasm) build_wasm ;;
  armv4t) build_armv4t ;;
  *)
    echo "unknown target: $target (wasm or armv4t)" >&2
    exit 2
    ;;
esac
touch "$prefix/.done"

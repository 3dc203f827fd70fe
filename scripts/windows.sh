#!/usr/bin/env bash
# 64-bit Windows: cross-builds the demo with mingw-w64 and packs it into a zip;
# --test also runs the Windows checks under wine (scripts/windows_check.sh).
#
#   bash scripts/windows.sh            build build-win/zorvane-<version>-win64.zip
#   bash scripts/windows.sh --test     the same, then the checks; ends with "N passed, N failed"
#
# Everything lands in build-win/: the C libraries and GoogleTest (clibs-<key>/,
# from Debian's sources by scripts/clibs.sh, built once and kept until their
# recipe changes), the cross build (demo/) and the zip. The assets and the
# native frames come from the native build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
mode=${1:-}
case "$mode" in "" | --test) ;; *) echo "usage: bash scripts/windows.sh [--test]" >&2; exit 2 ;; esac

source scripts/lib.sh
bash scripts/deps.sh
need_packages g++-mingw-w64-x86-64-posix wine wine64 zip unzip xvfb xauth x11-utils dpkg-dev

toolchain=$root/cmake/win64.cmake
# The libraries, keyed by their recipe (the win64 part of clibs.sh) and the toolchain GoogleTest uses.
key=$( (sed -n '/^packages=/p; /^build_win64()/,/^}/p' scripts/clibs.sh; cat "$toolchain") | sha1sum | cut -c1-12)
prefix=$root/build-win/clibs-$key
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  mkdir -p build-win
  find build-win -maxdepth 1 -name 'clibs-*' ! -name "clibs-$key" -exec rm -rf {} + 2>/dev/null || true
  start=$(date +%s)
  echo "Building SDL 1.2, SDL_mixer, libogg and libvorbis for win64 (once)..."
  bash scripts/clibs.sh win64 "$prefix"
  echo "C libraries built in $(seconds "$start") s"
  start=$(date +%s)
  rm -rf build-win/gtest
  cmake -S /usr/src/googletest -B build-win/gtest -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DDEMO_WIN_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
  quiet cmake --build build-win/gtest -j"$jobs"
  cmake --install build-win/gtest >/dev/null
  echo "GoogleTest built in $(seconds "$start") s"
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
quiet cmake --build build -j"$jobs" --target assets framehash

start=$(date +%s)
cmake -S . -B build-win/demo -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO_WIN_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DDEMO_TOOLS=OFF -DDEMO_BENCH=OFF >/dev/null
quiet cmake --build build-win/demo -j"$jobs"
echo "Demo cross-built in $(seconds "$start") s"

# The zip: one folder holding the program, its assets beside it, the licence and a note.
version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zorvane-$version-win64
stage=build-win/stage/$name
rm -rf build-win/stage "build-win/$name.zip"
mkdir -p "$stage"
cp -r build/run/gfx build/run/data build/run/quick5.ogg LICENSE "$stage/"
# strip writes its own time into the PE header, or SOURCE_DATE_EPOCH's: 0, as the link left it.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$stage/zorvane.exe" build-win/demo/run/zorvane.exe
sed "s/@VERSION@/$version/; s/\$/\r/" dist/windows/README.txt >"$stage/README.txt" # Notepad's line ends
pack_zip "$stage" "build-win/$name.zip" # the same bytes from every build of one commit
echo "Windows package: build-win/$name.zip ($(stat -c %s "build-win/$name.zip") bytes;" \
  "zorvane.exe $(stat -c %s "$stage/zorvane.exe") bytes)"

[ "$mode" = --test ] || exit 0
bash scripts/windows_check.sh "build-win/$name.zip"

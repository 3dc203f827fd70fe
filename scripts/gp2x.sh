#!/usr/bin/env bash
# The GP2X itself: cross-builds the demo as a static ARMv4T program for the
# handheld's Linux 2.4 (arm-none-eabi, newlib and the program's own system
# layer in gp2x/), and packs it into a zip for the SD card.
#
#   bash scripts/gp2x.sh            build build-gp2x/zorvane-<version>-gp2x.zip
#   bash scripts/gp2x.sh --test     the same, then the checks under qemu-arm's ARMv4T
#                                   model (gp2x/check.sh); ends with "N passed, N failed"
#   bash scripts/gp2x.sh --count    ARM instructions and cycles (typical) per frame of each
#                                   effect, each scene (drawing, flip, 1/60 s of music) and the music
#   bash scripts/gp2x.sh --cycles [--memory fast|typical|slow]
#                                   the whole show in the timed handheld (the ARM920T model's
#                                   time) at each memory setting, or the one named: a table a
#                                   scene (with the pictures the panel showed), and cycles.txt,
#                                   frames.txt and cycles.png in build-gp2x/cycles/SETTING/
#
# Everything lands in build-gp2x/: the C libraries and GoogleTest (clibs-<key>/,
# from Debian's sources by scripts/clibs.sh, built once and kept until their
# recipe changes), the cross build (demo/), the folder as it goes on the SD
# card (sd/zorvane/), the zip, and the unstripped program zorvane.elf (its
# symbols are what the checks read). The assets and the reference frames come
# from the native build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
mode=${1:-}
usage() { echo "usage: bash scripts/gp2x.sh [--test | --count | --cycles [--memory fast|typical|slow]]" >&2; exit 2; }
settings=(fast typical slow)
case "$mode" in
  "" | --test | --count) [ $# -le 1 ] || usage ;;
  --cycles)
    if [ $# -gt 1 ]; then
      [ $# -eq 3 ] && [ "$2" = --memory ] || usage
      case $3 in fast | typical | slow) settings=("$3") ;; *) echo "gp2x.sh: --memory takes fast, typical or slow, not '$3'" >&2; exit 2 ;; esac
    fi ;;
  *) usage ;;
esac

source scripts/lib.sh
bash scripts/deps.sh
need_packages gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib qemu-user dpkg-dev zip unzip curl python3

toolchain=$root/cmake/gp2x.cmake
# The libraries, keyed by their recipe: the fetch and gp2x parts of clibs.sh,
# the handheld's build of them, its system layer and drivers, the toolchain.
key=$( (sed -n '/^packages=/p; /^fetch_tremor()/,/^}/p; /^build_gp2x()/,/^}/p' scripts/clibs.sh
  cat gp2x/clibs.sh gp2x/sys/*.[chS] gp2x/sys/include/*.h gp2x/sys/include/sys/*.h gp2x/sdl/* "$toolchain") |
  sha1sum | cut -c1-12)
prefix=$root/build-gp2x/clibs-$key
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  mkdir -p build-gp2x
  find build-gp2x -maxdepth 1 -name 'clibs-*' ! -name "clibs-$key" -exec rm -rf {} + 2>/dev/null || true
  rm -rf "$prefix"
  start=$(date +%s)
  echo "Building the system layer, SDL 1.2, SDL_mixer, libogg and Tremor for the GP2X (once)..."
  bash scripts/clibs.sh gp2x "$prefix"
  echo "C libraries built in $(seconds "$start") s"
  start=$(date +%s)
  rm -rf build-gp2x/gtest
  cmake -S /usr/src/googletest -B build-gp2x/gtest -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DDEMO_GP2X_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON >/dev/null
  quiet cmake --build build-gp2x/gtest -j"$jobs"
  cmake --install build-gp2x/gtest >/dev/null
  echo "GoogleTest built in $(seconds "$start") s"
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
quiet cmake --build build -j"$jobs" --target assets framehash musicdump capture cyclesplot

start=$(date +%s)
# CMake keeps what pkg-config found: a build made against other libraries starts afresh.
if [ "$(cat build-gp2x/demo/.clibs 2>/dev/null)" != "$key" ]; then
  rm -rf build-gp2x/demo
  mkdir -p build-gp2x/demo
  echo "$key" >build-gp2x/demo/.clibs
fi
cmake -S . -B build-gp2x/demo -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO_GP2X_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DDEMO_TOOLS=OFF -DDEMO_BENCH=OFF >/dev/null
quiet cmake --build build-gp2x/demo -j"$jobs"
echo "Demo cross-built in $(seconds "$start") s"

if [ "$mode" = --count ]; then
  QEMU_CPU=ti925t bash scripts/arm_count.sh build-gp2x/demo build/run
  exit 0
fi

# The folder as it goes on the SD card, and the zip of it: the program beside
# its assets (it reads them from its own folder), the licence and a note.
version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zorvane-$version-gp2x
sd=build-gp2x/sd
game=$sd/zorvane
rm -rf "$sd" "build-gp2x/$name.zip"
mkdir -p "$game/data"
cp -r build/run/gfx build/run/quick5.ogg LICENSE "$game/"
cp build/run/data/fire_palette.txt "$game/data/"
cp build-gp2x/demo/run/zorvane build-gp2x/zorvane.elf
arm-none-eabi-strip -o "$game/zorvane.gpe" build-gp2x/zorvane.elf
sed "s/@VERSION@/$version/" dist/gp2x/README.txt >"$game/README.txt"
install -m 755 dist/gp2x/zorvane-timedemo.gpe "$game/" # the menu runs scripts by this name too
# The same bytes from every build of the same files: fixed times, sorted names, no extra fields.
find "$game" -exec touch -h -d '2026-01-01 00:00:00 UTC' {} +
(cd "$sd" && find zorvane | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "../$name.zip")
echo "GP2X package: build-gp2x/$name.zip ($(stat -c %s "build-gp2x/$name.zip") bytes;" \
  "zorvane.gpe $(stat -c %s "$game/zorvane.gpe") bytes)"

if [ "$mode" = --cycles ]; then
  # Each setting plays the whole show once in the handheld's own time (minutes
  # each); a failed or cut run stops here rather than print a table of part of it.
  for setting in "${settings[@]}"; do
    dir=build-gp2x/cycles/$setting
    rm -rf "$dir"
    mkdir -p "$dir"
    start=$(date +%s)
    bash scripts/gp2x_run.sh "$dir/run" --timed --memory "$setting" --timeout 3600 >"$dir/run.log" 2>&1 ||
      { tail -n 20 "$dir/run.log" >&2; exit 1; }
    [ "$(cat "$dir/run/status")" = exec ] ||
      { echo "gp2x.sh: the $setting run ended '$(cat "$dir/run/status")', not by handing over to the menu" >&2; exit 1; }
    mv "$dir/run/cycles.txt" "$dir/run/cycles.png" "$dir/run/frames.txt" "$dir/"
    echo "== memory $setting: the whole show in $(seconds "$start") s of this machine's time"
    (cd build/run && ../tools/cyclesplot/cyclesplot "../../$dir/cycles.txt" "../../$dir/cycles.png" 0 \
      "../../$dir/frames.txt") | tail -n +2
  done
  exit 0
fi

[ "$mode" = --test ] || exit 0
bash gp2x/check.sh "build-gp2x/$name.zip" "$prefix"

#!/usr/bin/env bash
# The handheld's CPU: cross-builds for ARMv4T, runs the toolkit, font and effects
# tests under qemu-arm and compares ARM frames with x86-64 frames bit for bit.
#
#   bash scripts/arm.sh            build, test, compare; ends with "N passed, N failed"
#   bash scripts/arm.sh --count    ARM instructions per frame of each effect and scene
#
# Everything lands in build-arm/: the C libraries (clibs/, from Debian's
# sources by scripts/clibs.sh) and GoogleTest (gtest/) are built once and
# kept; demo/ is the cross build. The assets and the x86-64 frames come from
# the native build in build/ (configured here if it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
mode=${1:-}
case "$mode" in "" | --count) ;; *) echo "usage: bash scripts/arm.sh [--count]" >&2; exit 2 ;; esac

bash scripts/deps.sh
need=()
for p in g++-arm-linux-gnueabi qemu-user dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Runs a build step, showing its output only when it fails (static glibc warns on every link).
quiet() {
  local log
  log=$(mktemp)
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; rm -f "$log"; exit 1; }
  rm -f "$log"
}

prefix=$root/build-arm/clibs
toolchain=$root/cmake/armv4t.cmake
# A finished prefix is kept only while the recipe that built it is the same.
recipe=$(sed -n '/^build_armv4t() {/,/^}/p' scripts/clibs.sh | sha256sum | cut -c1-16)
if [ -f "$prefix/.done" ] && [ "$(cat "$prefix/.recipe" 2>/dev/null)" != "$recipe" ]; then
  echo "The recipe of the ARM C libraries changed: building them again."
  rm -rf "$prefix"
fi
bash scripts/clibs.sh armv4t "$prefix"
echo "$recipe" >"$prefix/.recipe"
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B build-arm/gtest -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DDEMO_ARM_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
  quiet cmake --build build-arm/gtest -j"$jobs"
  cmake --install build-arm/gtest >/dev/null
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
quiet cmake --build build -j"$jobs" --target assets framehash musicdump

cmake -S . -B build-arm/demo -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO_ARM_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DDEMO_TOOLS=OFF -DDEMO_BENCH=OFF >/dev/null
quiet cmake --build build-arm/demo -j"$jobs"

run=$root/build/run
if [ "$mode" = --count ]; then
  bash scripts/arm_count.sh build-arm/demo "$run"
  exit 0
fi

# qemu's arm926 is the oldest core that runs Debian's armel C library (built
# for ARMv5TE); our code and the C libraries above are ARMv4T, checked below.
arm() { (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy qemu-arm -cpu arm926 "$@"); }
passed=0
failed=0
result() { # ok? name
  if [ "$1" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $2"; fi
}

for lib in build-arm/demo/src/*/lib*.a "$prefix"/lib/libSDL.a "$prefix"/lib/libSDL_mixer.a; do
  arch=$(arm-linux-gnueabi-readelf -A "$lib" | sed -n 's/.*Tag_CPU_arch: //p' | sort -u | tr '\n' ' ')
  [ "$arch" = "v4T " ]
  result $? "$lib is built for ${arch:-?}, not v4T only"
done 2>/dev/null || true

for suite in gfx font effects; do
  out=$(arm "$root/build-arm/demo/tests/$suite/${suite}_tests" --gtest_brief=1 2>&1) || true
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' <<<"$out")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' <<<"$out")
  [ -n "$ok" ] || { echo "$out" | tail -n 20; bad=${bad:-1}; }
  [ -z "$bad" ] || echo "$out" | grep -E '^\[  FAILED  \]|Failure' | head -n 20
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
  echo "$suite tests under qemu-arm: ${ok:-0} passed, ${bad:-0} failed"
done

# One frame in each scene: fire, bobs, plasma, logo, credits, greetings.
times=(--at 20.5 --at 50.25 --at 72.3 --at 100.7 --at 125.4 --at 133.6)
native=$(cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./framehash "${times[@]}")
cross=$(arm "$root/build-arm/demo/run/framehash" "${times[@]}") || true
while read -r frame ms hash; do
  armhash=$(awk -v f="$frame" '$1 == f { print $3 }' <<<"$cross")
  [ "$armhash" = "$hash" ]
  result $? "frame $frame ($ms ms): x86-64 $hash, ARM ${armhash:-none}"
done <<<"$native"
echo "frames compared with x86-64: $(wc -l <<<"$native") (at 20.5, 50.25, 72.3, 100.7, 125.4 and 133.6 s)"

# The music: the ARM build's SDL_mixer decodes quick5.ogg as the desktop's
# does (two seconds from 30 s in, what the mixer hands the dummy device).
music=$(mktemp -d)
(cd "$run" && SDL_AUDIODRIVER=dummy ./musicdump 30 2 "$music/x86.raw") || true
arm "$root/build-arm/demo/run/musicdump" 30 2 "$music/arm.raw" || true
if [ -s "$music/x86.raw" ] && [ -s "$music/arm.raw" ]; then
  # samples, their rms on ARM, the largest difference between the two
  read -r samples rms diff < <(paste <(od -An -v -t d2 -w2 "$music/x86.raw") <(od -An -v -t d2 -w2 "$music/arm.raw") |
    awk '{ n++; s += $2 * $2; d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d }
         END { printf "%d %d %d\n", n, sqrt(s / (n ? n : 1)), m + 0 }')
  ok=1
  [ "$samples" = $((2 * 22050 * 2)) ] && [ "$rms" -gt 1000 ] && [ "$diff" -le 2 ] && ok=0
  result $ok "music under qemu-arm: $samples samples, rms $rms, off from x86-64 by up to $diff"
  echo "music under qemu-arm: $samples samples (2 s of stereo), rms $rms, off from x86-64 by at most $diff"
else
  arm-linux-gnueabi-nm "$prefix/lib/libSDL_mixer.a" 2>/dev/null | grep -q ' U ov_open_callbacks' ||
    echo "(the ARM libSDL_mixer.a has no Ogg Vorbis: no ov_open_callbacks)"
  result 1 "music under qemu-arm: nothing decoded"
fi
rm -rf "$music"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

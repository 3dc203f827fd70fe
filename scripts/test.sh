#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
# --quick: the normal build and its fast tests only (no whole-program runs, no sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

bash scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
if [ "$quick" = 1 ]; then (cd build && ctest --output-on-failure -j"$jobs" -LE slow); exit 0; fi
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDEMO_SANITIZE=ON -DDEMO_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" -LE slow)

# The fuzz targets: built with clang and libFuzzer, each run for 20 seconds.
bash tests/fuzz/run.sh

# 64-bit Windows: the mingw-w64 cross build, its zip, and its checks under wine.
bash scripts/windows.sh --test

# The GP2X: its .gpe and zip, the checks under qemu-arm's ARMv4T model and in the emulated handheld.
bash scripts/gp2x.sh --test

# The browser: the page built for wasm, then the browser test in Chromium, Firefox and WebKit.
bash scripts/web.sh --test

# The release's cheap parts: the info files, checksums, archives packed twice, the
# capture's 1080p canvas and the Windows program's time stamp (the whole release:
# bash scripts/release.sh).
bash tests/release/check.sh

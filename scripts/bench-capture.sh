#!/usr/bin/env bash
# Times the capture of the whole default video (MP4, 1280x960, 60 fps) and prints its speed as a
# multiple of real time, then compares frames of that video, decoded, with the PNG of the same frame.
# Not part of the test command: run it on a quiet machine. Usage: bash scripts/bench-capture.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target capture assets >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd build/run

fps=60
frames=$((141 * fps + 1)) # frame 0 to the demo's final frame at 141 s
show=$(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.4f", n / f }')
echo "capture of the whole default video: $show s of show, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  ./capture --video "$work/show.mp4" >"$work/out.txt" 2>/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v show="$show" -v r="$run" \
    'BEGIN { printf "run %d: %.2f s wall, %.2fx real time\n", r, e - s, show / (e - s) }'
done
cat "$work/out.txt"

# The decoded video against the PNG writer, for frames of each scene: the largest difference per channel.
if ! command -v python3 >/dev/null; then
  echo "python3 is missing: no frame comparison"
  exit 0
fi
for at in 20.5 50.5 70.5 100.5 130.5; do
  n=$(awk -v t="$at" -v f="$fps" 'BEGIN { printf "%d", t * f }')
  ./capture --scale 4 --at "$at" --png "$work/png.png" >/dev/null
  ffmpeg -v error -i "$work/png.png" -f rawvideo -pix_fmt rgb24 -y "$work/png.rgb"
  ffmpeg -v error -i "$work/show.mp4" -vf "select=eq(n\,$n)" -frames:v 1 -f rawvideo -pix_fmt rgb24 -y "$work/mp4.rgb"
  python3 - "$at" "$work/png.rgb" "$work/mp4.rgb" <<'EOF'
import sys
at, a, b = sys.argv[1], open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
if len(a) != len(b):
    sys.exit(f"frame at {at} s: sizes differ ({len(a)} and {len(b)} bytes)")
worst = [max(abs(x - y) for x, y in zip(a[c::3], b[c::3])) for c in range(3)]
mean = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
print(f"frame at {at} s: largest difference R {worst[0]}, G {worst[1]}, B {worst[2]}; mean {mean:.3f}")
EOF
done

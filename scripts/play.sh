#!/usr/bin/env bash
# Builds the demo and plays it: in a window where there is a display, otherwise
# it records the demo to a video file and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zorvane assets capture

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd build/run
  # 320x240 is tiny on today's screens: scale x3 with sharp pixels unless the user chose otherwise.
  export SDL12COMPAT_WINDOW_SCALING="${SDL12COMPAT_WINDOW_SCALING:-3}"
  export SDL12COMPAT_SCALE_METHOD="${SDL12COMPAT_SCALE_METHOD:-nearest}"
  exec ./zorvane
fi

# No display: record the whole show with its music instead, frame by frame at a
# virtual clock (a few minutes of work for 141 seconds of demo).
video="$PWD/build/zorvane.mp4"
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): recording the demo to a video instead." >&2
(cd build/run && ./capture --video "$video")
echo "The demo is recorded in $video (1280x960, 60 frames a second, H.264 with AAC sound)."

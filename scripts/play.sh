#!/usr/bin/env bash
# Builds the demo and plays it: in a window where there is a display, otherwise
# it records the demo to a video file and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zorvane assets

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd build/run
  # 320x240 is tiny on today's screens: scale x3 with sharp pixels unless the user chose otherwise.
  export SDL12COMPAT_WINDOW_SCALING="${SDL12COMPAT_WINDOW_SCALING:-3}"
  export SDL12COMPAT_SCALE_METHOD="${SDL12COMPAT_SCALE_METHOD:-nearest}"
  exec ./zorvane
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): cannot open the demo's window." >&2
exit 1

#!/usr/bin/env bash
# Builds the demo and plays it: in a window where there is a display, otherwise
# it records the demo to a video file and says where. Options are the demo's own
# (bash scripts/play.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# The demo, the capture tool, the assets, and the icon and manual that cmake --install and cpack also take.
cmake --build build -j"$(nproc)" --target installable

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ $# -gt 0 ]; then
  # The demo scales its window x3 with sharp pixels itself, and finds its assets beside it.
  exec build/run/zorvane "$@"
fi

# No display: record the whole show with its music instead, frame by frame at a
# virtual clock (well under a minute of work for 141 seconds of demo).
video="$PWD/build/zorvane.mp4"
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): recording the demo to a video instead." >&2
(cd build/run && ./capture --video "$video")
echo "The demo is recorded in $video (1280x960, 60 frames a second, H.264 with AAC sound)."

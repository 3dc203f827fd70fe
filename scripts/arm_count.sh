#!/usr/bin/env bash
# ARM instructions per frame of each effect and each scene's drawing, counted under qemu-arm.
#
#   bash scripts/arm_count.sh ARM_BUILD RUN_DIR [FRAMES]
#
# ARM_BUILD is the cross build (its run/framecost), RUN_DIR a folder with the
# demo's assets. A frame is the difference between runs of FRAMES frames and
# of none, divided by FRAMES: start-up cancels out.
#
# Counting: tools/insncount, a small qemu plugin, adds each translated
# block's length when the main thread enters it. It gives exactly what
# `qemu-arm -singlestep -d exec,nochain` logs (one "Trace 0:" line per
# executed instruction, conditional ones that do not pass included): both
# give 3004 and 6004 on hand-written loops of known length and 207814 on a
# libc run of framehash; but logging costs about 5 us an instruction here,
# an hour for this table, the plugin a few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
run=$2
frames=${3:-4}
names=(fire plasma bobs scene-fire scene-bobs scene-plasma scene-logo scene-credits)

plugin=$build/insn_count.so
if [ ! -f "$plugin" ] || [ "$root/tools/insncount/insn_count.c" -nt "$plugin" ]; then
  gcc -O2 -Wall -Wextra -Werror -shared -fPIC "$root/tools/insncount/insn_count.c" -o "$plugin"
fi

count() { # name frames -> instructions of the whole run
  (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    qemu-arm -cpu ti925t -plugin "$plugin" -d plugin "$build/run/framecost" "$1" "$2" 2>&1 >/dev/null |
    sed -n 's/^instructions //p')
}

for name in "${names[@]}"; do
  base=$(count "$name" 0)
  total=$(count "$name" "$frames")
  echo "$name $(((total - base) / frames))"
done

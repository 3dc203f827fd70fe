#!/usr/bin/env bash
# ARM instructions per frame of each effect and each scene's drawing, counted under qemu-arm's ARMv4T model.
#
#   bash scripts/arm_count.sh ARM_BUILD RUN_DIR [FRAMES]
#
# ARM_BUILD is the GP2X cross build (its run/framecost), RUN_DIR a folder with the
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
  # The count goes to a log file: qemu's log on stderr is lost when a
  # program ends with the plain exit call, as the handheld's programs do.
  local log
  log=$(mktemp)
  (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    qemu-arm -cpu ti925t -plugin "$plugin" -d plugin -D "$log" "$build/run/framecost" "$1" "$2" >/dev/null 2>&1)
  sed -n 's/^instructions //p' "$log"
  rm -f "$log"
}

for name in "${names[@]}"; do
  base=$(count "$name" 0)
  total=$(count "$name" "$frames")
  echo "$name $(((total - base) / frames))"
done

#!/usr/bin/env bash
# ARM instructions per frame of each effect, each scene (drawing, flip, 1/60 s of music) and the music alone, under qemu-arm's ARMv4T model.
#
#   bash scripts/arm_count.sh ARM_BUILD RUN_DIR [FRAMES]
#
# ARM_BUILD is the GP2X cross build (its run/framecost), RUN_DIR a folder with the
# demo's assets. A figure is the difference between runs of some frames and
# of none, divided by the frames: start-up cancels out. Prints one line a
# figure, NAME, then one frame's instructions and its cycles on the ARM920T
# model at the typical memory setting (tools/armcycles/arm920t.txt):
#
#   fire, plasma, bobs     the effect's drawing alone (FRAMES frames, 4 by default)
#   scene-NAME             the scene's drawing and flip at a busy moment (FRAMES
#                          frames), plus 1/60 s of music decoded and mixed there
#                          (the music-NAME run's figure)
#   music                  1/60 s of music decoded and mixed, averaged over the show
#
# The programs run in an emulated handheld (gp2x/harness's supervisor, as
# scripts/gp2x_run.sh uses it): the flip goes through the handheld's SDL video
# driver to its frame buffer, and the music through SDL_mixer and Tremor at
# 22050 Hz stereo, opened on its sound device. The music is mixed by the
# frames themselves, a block of 1024 samples whenever they have played one
# (tools/framecost), so a figure holds exactly 1/60 s of sound whatever the
# emulation's speed; the device itself is fed silence.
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
run=$(cd "$2" && pwd)
frames=${3:-4}
effects=(fire plasma bobs)
scenes=(fire bobs plasma logo credits)
music_frames=600 # 10 s of sound at each scene's moment: decoding comes in packets, so an average
show_frames=8460 # the whole show, for the music line

qemu=$(command -v qemu-arm) # the supervisor starts it by its full path
# The ARM920T cycle model (tools/armcycles, built as scripts/arm_cycles.sh
# builds it) counts the instructions as tools/insncount does, and the cycles
# at the typical memory setting beside them.
models=${ARMCYCLES_BUILD:-$root/build-armcycles}
plugin=$models/armcycles.so
if [ ! -f "$plugin" ] || [ "$root/tools/armcycles/armcycles.c" -nt "$plugin" ]; then
  mkdir -p "$models"
  gcc -O2 -Wall -Wextra -Werror -shared -fPIC "$root/tools/armcycles/armcycles.c" -o "$plugin.tmp.$$"
  mv "$plugin.tmp.$$" "$plugin"
fi
model="$plugin,params=$root/tools/armcycles/arm920t.txt,memory=typical"
supervisor=$root/build-gp2x/harness/gp2x_supervisor
if [ ! -x "$supervisor" ] || [ -n "$(find "$root/gp2x/harness" -maxdepth 1 \( -name '*.c' -o -name '*.h' \) -newer "$supervisor" -print -quit)" ]; then
  mkdir -p "$(dirname "$supervisor")"
  gcc -O2 -Wall -Wextra -Werror -o "$supervisor.$$" "$root"/gp2x/harness/*.c && mv -f "$supervisor.$$" "$supervisor"
fi

# The handheld: a frame buffer, a sound device and a pad as the harness answers
# them, the program and the assets on the SD card.
hh=$(mktemp -d "${TMPDIR:-/tmp}/arm-count.XXXXXX")
trap 'rm -rf "$hh"' EXIT
game=$hh/root/mnt/sd/zorvane
mkdir -p "$hh/root/dev" "$hh/root/tmp" "$game/data" "$hh/out"
head -c 307200 /dev/zero >"$hh/root/dev/fb0"
: >"$hh/root/dev/dsp"
: >"$hh/root/dev/mixer"
head -c 4 /dev/zero >"$hh/root/dev/GPIO"
cp -r "$run/gfx" "$run/quick5.ogg" "$game/"
cp "$run/data/fire_palette.txt" "$game/data/"
cp "$build/run/framecost" "$game/framecost"

# One run: NAME FRAMES -> its figures, space-separated: instructions, cycles.
# Another column is one more field here; the per-frame arithmetic below
# takes any number of them.
measure() {
  local log=$hh/out/count.log # qemu opens it under the supervisor, which lets it write only there
  rm -f "$log" "$hh/out/status"
  "$supervisor" --root "$hh/root" --out "$hh/out" --timeout 3600 --cwd "$game" -- \
    "$qemu" -cpu ti925t -L "$hh/root" -plugin "$model" -d plugin -D "$log" \
    -0 /mnt/sd/zorvane/framecost "$game/framecost" "$1" "$2" >/dev/null 2>&1
  if [ "$(cat "$hh/out/status" 2>/dev/null)" != 0 ]; then
    echo "arm_count: framecost $1 $2 ended with status $(cat "$hh/out/status" 2>/dev/null):" \
      "$(head -c 300 "$hh/out/stderr.txt" 2>/dev/null)" >&2
    return 1
  fi
  awk '$1 == "instructions" { i = $2 } $1 == "cycles" { c = $2 } END { print i, c }' "$log"
}

# NAME FRAMES -> one frame's figures: (run of FRAMES - run of none) / FRAMES, column by column.
per_frame() {
  local base total
  base=$(measure "$1" 0) && total=$(measure "$1" "$2") || return 1
  awk -v n="$2" -v a="$base" -v b="$total" \
    'BEGIN { split(a, x); k = split(b, y); for (i = 1; i <= k; i++) printf "%s%d", (i > 1 ? " " : ""), (y[i] - x[i]) / n; print "" }'
}

add() { # two rows of figures, column by column
  awk -v a="$1" -v b="$2" 'BEGIN { k = split(a, x); split(b, y); for (i = 1; i <= k; i++) printf "%s%d", (i > 1 ? " " : ""), x[i] + y[i]; print "" }'
}

for name in "${effects[@]}"; do
  row=$(per_frame "$name" "$frames") || exit 1
  echo "$name $row"
done
for name in "${scenes[@]}"; do
  drawn=$(per_frame "scene-$name" "$frames") && heard=$(per_frame "music-$name" "$music_frames") || exit 1
  echo "scene-$name $(add "$drawn" "$heard")"
done
row=$(per_frame music "$show_frames") || exit 1
echo "music $row"

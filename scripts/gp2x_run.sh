#!/usr/bin/env bash
# gp2x_run.sh: runs the GP2X build under qemu-arm -cpu ti925t in an emulated handheld and keeps what it showed, played and did.
#
#   bash scripts/gp2x_run.sh OUT [--pad FILE] [--no-fb] [--no-sound] [--no-pad] [--no-mem] [--game DIR]
#        [--cwd PATH] [--frames] [--timeout SECONDS] [--env NAME=VALUE]... [--keep-root]
#        [--fb-pages 1|2] [--refresh HZ] [--mixer-pcm 0-100] [--precise-sleeps]
#        [--timed [--memory fast|typical|slow]] -- [ARGS...]
#
# The handheld is a scratch folder used as qemu's root (-L): dev/fb0, dev/dsp,
# dev/mixer, dev/GPIO and dev/mem are plain files whose ioctls, memory, and
# the program's sleeps, chdir and execve, are answered by gp2x/harness's
# supervisor (seccomp user notification and shared mappings) as the
# firmware's kernel and drivers would; the game folder is copied to
# /mnt/sd/zorvane and the program started there as /mnt/sd/zorvane/zorvane.gpe
# with ARGS. The kinder options give back what a desktop would: two
# framebuffer pages, sleeps as long as asked.
#
# --timed runs it in the handheld's own time: the ARM920T cycle model
# (tools/armcycles) times every instruction, and the clock the program reads,
# its sleeps, the refresh, the sound device and the pad all follow the modelled
# cycles at 200 MHz, not the host's clock. OUT then also gets cycles.txt (one
# line a flip: MS BUSY DRAW FLIP MUSIC SOUND EVENTS IDLE) and cycles.png.
#
# OUT gets screen.raw, frames.txt (frames.raw with --frames), sound.raw,
# sound.txt, mixer.txt, registers.txt, syscalls.txt, menu.txt, status,
# stdout.txt and stderr.txt (oops.txt when the kernel would have died);
# gp2x/harness/README.md says what each holds.
#
# Exit status: 0 when the run took place (the program's own status is in
# OUT/status), 2 for bad usage or a bad pad file (nothing is run), 1 when the
# harness itself failed.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd -P)

usage() {
  cat >&2 <<'EOF'
usage: bash scripts/gp2x_run.sh OUT [--pad FILE] [--no-fb] [--no-sound] [--no-pad] [--no-mem] [--game DIR]
         [--cwd PATH] [--frames] [--timeout SECONDS] [--env NAME=VALUE]... [--keep-root]
         [--fb-pages 1|2] [--refresh HZ] [--mixer-pcm 0-100] [--precise-sleeps]
         [--timed [--memory fast|typical|slow]] -- [ARGS...]
EOF
}
bad() {
  echo "gp2x_run: $*" >&2
  usage
  exit 2
}
die() {
  echo "gp2x_run: $*" >&2
  exit 1
}

[ $# -ge 1 ] || bad "give the output folder first"
out=$1
shift
case $out in
  -*) bad "the first argument is the output folder, not an option: '$out'" ;;
  "") bad "the output folder is an empty string" ;;
  *%*) bad "the output folder's path may not contain '%' (qemu's log name would expand it): '$out'" ;;
esac

pad="" no_fb=0 no_sound=0 no_pad=0 no_mem=0 game="" fb_pages=1 refresh="" mixer_pcm=80 precise=0 timed=0 memory="" cwd=/mnt/sd/zorvane frames=0 timeout=600 keep_root=0
envs=()
need_value() { [ $# -ge 2 ] || bad "$1 needs a value"; }
while [ $# -gt 0 ]; do
  case $1 in
    --pad) need_value "$@"; pad=$2; shift 2 ;;
    --no-fb) no_fb=1; shift ;;
    --no-sound) no_sound=1; shift ;;
    --no-pad) no_pad=1; shift ;;
    --no-mem) no_mem=1; shift ;;
    --fb-pages) need_value "$@"; fb_pages=$2; shift 2 ;;
    --refresh) need_value "$@"; refresh=$2; shift 2 ;;
    --mixer-pcm) need_value "$@"; mixer_pcm=$2; shift 2 ;;
    --precise-sleeps) precise=1; shift ;;
    --timed) timed=1; shift ;;
    --memory) need_value "$@"; memory=$2; shift 2 ;;
    --game) need_value "$@"; game=$2; shift 2 ;;
    --cwd) need_value "$@"; cwd=$2; shift 2 ;;
    --frames) frames=1; shift ;;
    --timeout) need_value "$@"; timeout=$2; shift 2 ;;
    --env) need_value "$@"; envs+=("$2"); shift 2 ;;
    --keep-root) keep_root=1; shift ;;
    --) shift; break ;;
    *) bad "unknown option '$1' (program arguments go after --)" ;;
  esac
done
args=("$@")

if [ -e "$out" ] && [ ! -d "$out" ]; then bad "the output folder '$out' exists and is not a folder"; fi
if [[ ! $timeout =~ ^[0-9]+(\.[0-9]+)?$ || $timeout =~ ^0*(\.0*)?$ ]]; then
  bad "--timeout takes a positive number of seconds, not '$timeout'"
fi
for e in "${envs[@]}"; do
  [[ $e =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || bad "--env takes NAME=VALUE, not '$e'"
done
[[ $fb_pages == 1 || $fb_pages == 2 ]] || bad "--fb-pages takes 1 or 2, not '$fb_pages'"
if [ -n "$refresh" ] && [[ ! $refresh =~ ^[1-9][0-9]{0,2}$ ]]; then bad "--refresh takes a rate in Hz from 1 to 999, not '$refresh'"; fi
[[ $mixer_pcm =~ ^[0-9]{1,3}$ ]] && [ "$mixer_pcm" -le 100 ] || bad "--mixer-pcm takes a level from 0 to 100, not '$mixer_pcm'"
[[ $cwd == /* ]] || bad "--cwd takes an absolute path inside the handheld, like /usr/gp2x, not '$cwd'"
if [ -n "$memory" ]; then
  [ "$timed" = 1 ] || bad "--memory chooses the timed handheld's memory: it needs --timed"
  [[ $memory == fast || $memory == typical || $memory == slow ]] || bad "--memory takes fast, typical or slow, not '$memory'"
fi
memory=${memory:-typical}
if [ -n "$pad" ] && [ "$no_pad" = 1 ]; then bad "--pad and --no-pad contradict each other"; fi
if [ -n "$pad" ] && [ ! -f "$pad" ]; then bad "pad schedule '$pad' is not a file"; fi
if [ -z "$game" ]; then
  game=$repo/build-gp2x/sd/zorvane
  [ -f "$game/zorvane.gpe" ] || bad "no $game/zorvane.gpe: build the GP2X game first, or give --game DIR"
else
  [ -d "$game" ] || bad "--game '$game' is not a folder"
  [ -f "$game/zorvane.gpe" ] || bad "--game '$game' holds no zorvane.gpe"
fi

qemu=$(command -v qemu-arm) || die "qemu-arm is missing (Debian package qemu-user)"
command -v gcc >/dev/null || die "gcc is missing: it builds the supervisor"

# The supervisor is rebuilt whenever a source is newer than it.
src=$repo/gp2x/harness
bin=$repo/build-gp2x/harness/gp2x_supervisor
if [ ! -x "$bin" ] || [ -n "$(find "$src" -maxdepth 1 \( -name '*.c' -o -name '*.h' \) -newer "$bin" -print -quit)" ]; then
  mkdir -p "$(dirname "$bin")" || die "cannot create $(dirname "$bin")"
  tmp_bin=$bin.$$
  gcc -O2 -Wall -Wextra -Werror -o "$tmp_bin" "$src"/*.c || { rm -f "$tmp_bin"; die "the supervisor did not build"; }
  mv -f "$tmp_bin" "$bin" || die "cannot install $bin"
fi

if [ -n "$pad" ]; then
  "$bin" --check-pad "$pad"
  case $? in
    0) ;;
    2) exit 2 ;;
    *) die "checking the pad schedule failed" ;;
  esac
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gp2x-root.XXXXXX") || die "cannot create a scratch folder"
# shellcheck disable=SC2317 # run by the EXIT trap
mem_file=""
cleanup() {
  if [ "$keep_root" = 1 ]; then
    echo "gp2x_run: the handheld's root is kept in $scratch" >&2
    case $mem_file in /dev/shm/*) echo "gp2x_run: its dev/mem is $mem_file" >&2 ;; esac
  else
    rm -rf "$scratch"
    case $mem_file in /dev/shm/*) rm -f "$mem_file" ;; esac
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
root=$scratch

mkdir -p "$root/dev" "$root/usr/gp2x" "$root/mnt/sd/zorvane" "$root/tmp" || die "cannot lay out the handheld's root"
if [ "$no_fb" = 0 ]; then
  head -c $((153600 * fb_pages)) /dev/zero >"$root/dev/fb0" || die "cannot create dev/fb0"
fi
if [ "$no_sound" = 0 ]; then
  { : >"$root/dev/dsp" && : >"$root/dev/mixer"; } || die "cannot create dev/dsp and dev/mixer"
fi
if [ "$no_pad" = 0 ]; then
  head -c 4 /dev/zero >"$root/dev/GPIO" || die "cannot create dev/GPIO"
fi
if [ "$no_mem" = 0 ]; then
  # Sparse: the physical address space up to the MMSP2's registers at
  # 0xC0000000. Kept in memory where the host has /dev/shm: written through a
  # shared mapping every frame, a file on disk stalls on the page cache's
  # write-back.
  if mem_file=$(mktemp /dev/shm/gp2x-mem.XXXXXX 2>/dev/null); then
    ln -s "$mem_file" "$root/dev/mem" || die "cannot create dev/mem"
  else
    mem_file=$root/dev/mem
  fi
  truncate -s $((0xC0010000)) "$mem_file" || die "cannot create dev/mem"
fi
{ printf '#!/bin/sh\n# stands in for the GP2X menu; the harness records the hand-over instead of running it\n' \
  >"$root/usr/gp2x/gp2xmenu" && chmod 755 "$root/usr/gp2x/gp2xmenu"; } || die "cannot create the menu"
cp -R "$game/." "$root/mnt/sd/zorvane/" || die "cannot copy the game folder '$game'"

# The working directory must be a folder of the handheld, not a way out of it.
cwd_host=$(realpath -e "$root$cwd" 2>/dev/null) || cwd_host=""
if [ ! -d "$cwd_host" ] || [[ $cwd_host != "$root" && $cwd_host != "$root"/* ]]; then
  bad "--cwd '$cwd' is not a folder inside the handheld"
fi

mkdir -p "$out" || die "cannot create the output folder '$out'"
out=$(cd "$out" && pwd -P) || die "cannot enter the output folder"

timed_qemu=() timed_sup=()
if [ "$timed" = 1 ]; then
  # The phases are found by name in the unstripped program, which must be the
  # one the game folder holds: the same code, before its symbols were stripped.
  elf=${GP2X_ELF:-$repo/build-gp2x/zorvane.elf}
  [ -f "$elf" ] || die "--timed needs the unstripped program $elf (GP2X_ELF names another)"
  command -v arm-none-eabi-nm >/dev/null || die "arm-none-eabi-nm is missing (Debian package binutils-arm-none-eabi)"
  code_of() { arm-none-eabi-objcopy -O binary --only-section=.text "$1" /dev/stdout | sha1sum; }
  [ "$(code_of "$elf")" = "$(code_of "$game/zorvane.gpe")" ] ||
    die "$elf is not the program in $game (their code differs): build them together"
  plugin=$(bash "$repo/scripts/arm_cycles.sh" --build-plugin) || die "the cycle model did not build"
  arm-none-eabi-nm --defined-only "$elf" >"$out/.symbols" || die "cannot read $elf's symbols"
  awk 'NR == FNR { if ($2 ~ /^[tTwW]$/) at[$3] = $1; next }
       /^#/ || NF == 0 { next }
       !($1 in at) { print "gp2x_run: " FILENAME ": " $1 " is not a function of the program" > "/dev/stderr"; bad = 1; next }
       { print at[$1], $2 }
       END { exit bad }' "$out/.symbols" "$repo/tools/armcycles/phases.txt" >"$out/phases.txt" ||
    die "the phase table names functions the program lacks"
  rm -f "$out/.symbols" "$out/cycles.txt" "$out/cycles.png"
  timed_sup=(--timed --env "LD_PRELOAD=$plugin")
  timed_qemu=(-plugin "$plugin,params=$repo/tools/armcycles/arm920t.txt,memory=$memory,phases=$out/phases.txt,cycles=$out/cycles.txt"
    -U LD_PRELOAD -U ARMCYCLES_CLOCK)
fi

sup_args=(--root "$root" --out "$out" --timeout "$timeout" --cwd "$cwd_host")
[ -n "$pad" ] && sup_args+=(--pad "$pad")
[ "$frames" = 1 ] && sup_args+=(--frames)
sup_args+=(--fb-pages "$fb_pages" --mixer-pcm "$mixer_pcm")
[ -n "$refresh" ] && sup_args+=(--refresh "$refresh")
[ "$precise" = 1 ] && sup_args+=(--precise-sleeps)
for e in "${envs[@]}"; do sup_args+=(--env "$e"); done
sup_args+=("${timed_sup[@]}")

# The supervisor stops qemu at --timeout itself; this outer limit only guards
# against the supervisor hanging. --foreground keeps the supervisor in the
# terminal's process group so Ctrl-C reaches it (qemu dies with it).
guard=$(awk -v t="$timeout" 'BEGIN { printf "%d", t + 60 }')
timeout --foreground --kill-after=10 "$guard" "$bin" "${sup_args[@]}" -- \
  "$qemu" -cpu ti925t -L "$root" -strace -D "$out/syscalls.txt" "${timed_qemu[@]}" \
  -0 /mnt/sd/zorvane/zorvane.gpe "$root/mnt/sd/zorvane/zorvane.gpe" "${args[@]}"
rc=$?
case $rc in
  0) ;;
  2) exit 2 ;;
  124 | 137) die "the supervisor did not finish within ${guard}s" ;;
  130 | 143) echo "gp2x_run: interrupted; OUT holds only part of the run" >&2; exit 130 ;;
  *) die "the supervisor failed (status $rc)" ;;
esac

if [ "$timed" = 1 ]; then
  rm -f "$out/clock.page"
  # The picture of the run's frames, drawn with the demo's own font from the native build's run folder.
  from=0
  for ((k = 0; k < ${#args[@]}; k++)); do
    case ${args[k]} in --from) from=${args[k + 1]:-0} ;; --from=*) from=${args[k]#--from=} ;; esac
  done
  plot=$repo/build/tools/cyclesplot/cyclesplot
  if [ ! -s "$out/cycles.txt" ]; then
    echo "gp2x_run: the timed run wrote no cycles.txt" >&2
  elif [ -x "$plot" ]; then
    (cd "$repo/build/run" && "$plot" "$out/cycles.txt" "$out/cycles.png" "$from" "$out/frames.txt" >"$out/cycles-table.txt") ||
      echo "gp2x_run: cycles.png was not drawn" >&2
  else
    echo "gp2x_run: no cycles.png: build the native cyclesplot first (cmake --build build --target cyclesplot)" >&2
  fi
fi
echo "gp2x_run: status $(cat "$out/status"), $(wc -l <"$out/frames.txt") frames, in $out"
exit 0

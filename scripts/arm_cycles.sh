#!/usr/bin/env bash
# Runs a static ARMv4T Linux program under qemu-arm with the ARM920T cycle model and prints its six counts.
#
#   bash scripts/arm_cycles.sh [--memory fast|typical|slow] [--uncached START-END]... [--profile OUT]
#                              -- PROGRAM [ARGS...]
#
# --uncached names an address range (hex or decimal, end excluded) that is
# mapped uncached but buffered; the model also learns the program's own
# mmap2 of /dev/fb* and /dev/mem (uncached and unbuffered: Linux 2.4 maps
# both with pgprot_noncached).
# --profile writes to OUT each function's cycles and instructions, heaviest
# first, from PROGRAM's symbols (it must not be stripped).
# The program's own output passes through; the counts come after it:
# instructions, cycles, icache-misses, dcache-misses,
# write-buffer-stall-cycles, tlb-misses (the main thread, start to exit).
# The plugin (tools/armcycles) is built on first use into build-armcycles/;
# `bash scripts/arm_cycles.sh --build-plugin` only builds it and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
memory=typical
extra=""
profile=""
build_only=0
usage() { echo "usage: bash scripts/arm_cycles.sh [--memory fast|typical|slow] [--uncached START-END]... [--profile OUT] -- PROGRAM [ARGS...]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --memory) [ $# -ge 2 ] || usage; memory=$2; shift 2 ;;
    --uncached)
      [ $# -ge 2 ] || usage
      [[ $2 =~ ^(0x[0-9a-fA-F]+|[0-9]+)-(0x[0-9a-fA-F]+|[0-9]+)$ ]] ||
        { echo "arm_cycles.sh: --uncached wants START-END, not '$2'" >&2; exit 2; }
      extra+=",uncached=$2"
      shift 2 ;;
    --profile) [ $# -ge 2 ] || usage; profile=$2; shift 2 ;;
    --build-plugin) build_only=1; shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -ge 1 ] || [ $build_only = 1 ] || usage
case $memory in fast | typical | slow) ;; *) echo "arm_cycles.sh: --memory must be fast, typical or slow, not '$memory'" >&2; exit 2 ;; esac
[ $build_only = 1 ] || [ -f "$1" ] || { echo "arm_cycles.sh: no program '$1'" >&2; exit 2; }
command -v qemu-arm >/dev/null || { echo "arm_cycles.sh: qemu-arm is missing (apt-get install qemu-user)" >&2; exit 2; }

out=${ARMCYCLES_BUILD:-$root/build-armcycles}
mkdir -p "$out"
plugin=$out/armcycles.so
sources=("$root"/tools/armcycles/{armcycles,phases,timed,timed_clock}.c)
stale=0
[ -f "$plugin" ] || stale=1
for f in "${sources[@]}" "$root"/tools/armcycles/*.h "$root"/tools/insncount/qemu_plugin_api.h; do [ "$f" -nt "$plugin" ] && stale=1; done
if [ $stale = 1 ]; then
  gcc -O2 -Wall -Wextra -Werror -shared -fPIC "${sources[@]}" -o "$plugin.tmp.$$" -ldl
  mv "$plugin.tmp.$$" "$plugin"
fi
if [ $build_only = 1 ]; then echo "$plugin"; exit 0; fi

if [ -n "$profile" ]; then
  touch "$profile" 2>/dev/null || { echo "arm_cycles.sh: cannot write the profile '$profile'" >&2; exit 2; }
  profile=$(cd "$(dirname "$profile")" && pwd)/$(basename "$profile")
  symbols=$(mktemp)
  # functions with a size: "START SIZE NAME"
  arm-none-eabi-nm -S --defined-only "$1" 2>/dev/null | awk 'NF == 4 && $3 ~ /^[tTwW]$/ { print $1, $2, $4 }' >"$symbols"
  if [ ! -s "$symbols" ]; then
    rm -f "$symbols"
    echo "arm_cycles.sh: '$1' has no function symbols for --profile (is it stripped?)" >&2
    exit 2
  fi
  extra+=",symbols=$symbols,profile=$profile"
fi

# The counts go to a log file: qemu's log on stderr is lost when a program
# ends with the plain exit call, as the handheld's programs do.
log=$(mktemp)
trap 'rm -f "$log" ${symbols:+"$symbols"}' EXIT
status=0
qemu-arm -cpu ti925t -plugin "$plugin,params=$root/tools/armcycles/arm920t.txt,memory=$memory$extra" \
  -d plugin -D "$log" "$@" || status=$?
if ! grep -q '^tlb-misses ' "$log"; then
  echo "arm_cycles.sh: the model printed no counts (status $status): $(head -c 300 "$log")" >&2
  exit 1
fi
cat "$log"
exit "$status"

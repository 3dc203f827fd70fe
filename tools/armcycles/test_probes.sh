#!/usr/bin/env bash
# test_probes.sh: the cycle model against cycle counts worked out by hand on probe loops, and arm_cycles.sh's output form; ends with "N passed, N failed".
#
#   bash tools/armcycles/test_probes.sh
#
# Each case runs probe.c's loop N and 2N times; the difference of a counter
# is N turns of the loop with start-up and first misses cancelled. The hand
# counts use the ARM9TDMI's timings (1 cycle an ALU op, 2 with a shift by a
# register, 3 a taken branch, a word load's result a cycle late and a byte's
# two, a multiply 1 + m cycles and a long one 2 + m, m = 1..4 by the bytes of
# Rs) and the memory costs arm920t.txt gives (core cycles, sync + bus ratio
# times bus cycles):
#   typical, rows left open: opening a row costs 2*3 (tRCD), 2*(3+3) when the
#            bank must close another first; then a line fill 2+2*(2+8) = 22,
#            a word read 2+2*(2+1) = 8, a write 2+2*1 = 4 and 2 a word more;
#            a page walk two reads from rows of their own, 2*(2+2*(3+3+2+1)) = 40
#   slow, rows closed after each access: line fill 3+3*(8+3+8*2) = 84, a
#            write 3+3*(8+3+2) = 42 and 3*2 = 6 a word more, a word read
#            3+3*(8+3+2) = 42 and 6 a word more, a walk 2*(3+3*(8+3+2)) = 84
# An LDM from uncached memory, or an STM to unbuffered memory, is one burst the
# core waits for: the first word's whole cost, then each word more at the
# burst's rate, split in two where it crosses a 1 KB boundary (ARM920T TRM,
# caches and write buffer). The core's own cycle for each later word runs under
# the bus's, so such an instruction takes 1 + the burst.
# A change to arm920t.txt's typical or slow column changes these figures.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
}
for tool in arm-none-eabi-gcc qemu-arm gcc; do
  command -v "$tool" >/dev/null || { fail "tools" "$tool is missing"; finish; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/armcycles-test.XXXXXX") || { fail "scratch" "mktemp failed"; finish; }
trap 'rm -rf "$work"' EXIT
export ARMCYCLES_BUILD=$work
probe=$work/probe
arm-none-eabi-gcc -march=armv4t -marm -mfloat-abi=soft -nostdlib -static -O1 -Wall -Wextra -Werror \
  -o "$probe" "$repo/tools/armcycles/probe.c" -Wl,-Ttext-segment=0x8000 -lgcc ||
  { fail "build probe" "the probe did not build"; finish; }

# The handheld's devices as the probe opens them, under qemu's -L root: plain files will do.
mkdir -p "$work/root/dev"
head -c 4096 /dev/zero >"$work/root/dev/fb0"
head -c 4096 /dev/zero >"$work/root/dev/mem"
buffer=$(arm-none-eabi-nm "$probe" | sed -n 's/^\([0-9a-f]*\) [bB] buffer$/\1/p')
buffer_range=0x$buffer-0x$(printf %x $((0x$buffer + 4096)))

# counter FILE NAME: the value of "NAME N" in FILE.
counter() { sed -n "s/^$2 //p" "$1" | head -n 1; }

# case               setting  mode            N     counter                    hand per turn   tolerance per turn  how
cases=$(cat <<'TABLE'
alu-loop             typical  alu             1000  cycles                     9      0  add+eor+orr(lsl reg: 2)+add+subs = 6, bne taken 3
alu-loop-instructions typical alu             1000  instructions               6      0  six instructions a turn
load-used-at-once    typical  load-now        1000  cycles                     8      0  ldr 1 + interlock 1 + add + add + subs + bne 3
load-used-later      typical  load-later      1000  cycles                     7      0  the add between hides the word's latency
byte-used-at-once    typical  byte-now        1000  cycles                     9      0  ldrb 1 + interlock 2 + 3 + bne 3
byte-used-second     typical  byte-later      1000  cycles                     8      0  one instruction between leaves 1 of the 2
miss-every-line      typical  miss            1000  cycles                     27.512 0  ldr+subs+bne 5 + fill 22; 16 new rows (+12 each), 8 new pages (walk 40)
miss-every-line-slow slow     miss            1000  cycles                     89.672 0  ldr+subs+bne 5 + fill 84; 8 new pages (walk 84)
miss-every-line-count typical miss            1000  dcache-misses              1      0  every load a new line
store-stream         typical  store           1000  cycles                     32     0  8 stores of one word, 4 each to drain: the buffer's 4 addresses are full
store-stream-stall   typical  store           1000  write-buffer-stall-cycles  20     0  32 less the 8+1+3 the core spends
store-stream-slow    slow     store           1000  cycles                     336    0  8 stores of 42 each
store-multiple       typical  store-multiple  1000  cycles                     18     0  one address of 8 words: 4 + 7*2, more than stm 8 + subs + bne 3
store-multiple-slow  slow     store-multiple  1000  cycles                     84     0  42 + 7*6
interlock-across-blocks typical across-blocks  1000  cycles                     9      0  cmp + ldrb + beq not taken 1 + interlock 1 + add + subs + bne 3
load-condition-passes typical cond-pass       1000  cycles                     8      0  cmp + ldrne 1 + interlock 1 + addne + subs + bne 3
load-condition-fails typical  cond-fail       1000  cycles                     7      0  a failed ldreq takes 1 and leaves nothing to wait for
alu-write-to-pc      typical  pc-write        1000  cycles                     8      0  adr + mov pc 3 + subs + bne 3
load-into-pc         typical  pc-load         1000  cycles                     11     0  adr + str + ldr pc 5 + subs + bne 3
call-and-return      typical  call            1000  cycles                     10     0  bl 3 + bx lr 3 + subs + bne 3
swap-used-at-once    typical  swap            1000  cycles                     8      0  swp 2 + interlock 1 + add + subs + bne 3
mul-small-operand    typical  mul-small       1000  cycles                     7      0  mov + mul(Rs=100: m 1) 2 + subs + bne 3
mul-large-operand    typical  mul-large       1000  cycles                     10     0  mov + mul(Rs=1<<30: m 4) 5 + subs + bne 3
mul-loaded-small     typical  mul-loaded-small 1000 cycles                     8      0  ldr + interlock 1 + mul(Rs=100 read at run time: m 1) 2 + subs + bne 3
mul-loaded-large     typical  mul-loaded-large 1000 cycles                     11     0  ldr + interlock 1 + mul(m 4) 5 + subs + bne 3
umull-large-operand  typical  umull-large     1000  cycles                     11     0  mov + umull(m 4) 6 + subs + bne 3
tlb-walk-80-pages    typical  pages           10    cycles                     3604   0  2 movs + 80*(ldr+subs+bne 5 + walk 40) - 2 (last bne falls through) + subs + bne 3
tlb-walk-80-misses   typical  pages           10    tlb-misses                 80     0  round-robin over 80 pages: every load misses the 64 entries
screen-load          typical  fb-load         1000  cycles                     13     0  ldr+subs+bne 5 + an uncached word read 8 (mmap2 of /dev/fb0)
screen-store         typical  fb-store        1000  cycles                     9      0  fb_mmap maps the screen unbuffered (pgprot_noncached): 5 + the whole write 4
screen-store-stall   typical  fb-store        1000  write-buffer-stall-cycles  0      0  nothing is buffered: the wait is the write's own, not the buffer's
screen-store-slow    slow     fb-store        1000  cycles                     47     0  5 + the whole write 42
screen-stm           typical  fb-stm          1000  cycles                     23     0  as the device stm: the screen is unbuffered too
device-store         typical  mem-store       1000  cycles                     9      0  /dev/mem is not buffered: 5 + the whole write 4
device-stm           typical  mem-stm         1000  cycles                     23     0  stm 1 + one burst 4 + 7*2 = 18 + subs + bne 3
device-stm-stall     typical  mem-stm         1000  write-buffer-stall-cycles  0      0  an unbuffered burst leaves the buffer empty
device-stm-slow      slow     mem-stm         1000  cycles                     89     0  stm 1 + one burst 42 + 7*6 = 84 + subs + bne 3
device-ldm           typical  mem-ldm         1000  cycles                     27     0  ldm 1 + one burst 8 + 7*2 = 22 + subs + bne 3
device-ldm-slow      slow     mem-ldm         1000  cycles                     89     0  ldm 1 + one burst 42 + 7*6 = 84 + subs + bne 3
device-stm-across-1kb typical mem-stm-across-1kb 1000 cycles                   25     0  stm 1 + two bursts of 4 words, 2*(4 + 3*2) + subs + bne 3
device-stm-across-1kb-slow slow mem-stm-across-1kb 1000 cycles                 125    0  stm 1 + 2*(42 + 3*6) + subs + bne 3
named-uncached-load  typical  buffer-load     1000  cycles                     13     0  --uncached over the probe's buffer: as the screen load
named-uncached-ldm   typical  buffer-ldm      1000  cycles                     27     0  uncached and buffered: a load multiple is one burst all the same, as the device ldm
named-uncached-stm   typical  buffer-stm      1000  cycles                     18     0  buffered: one address of 8 words, 4 + 7*2, as the store-multiple to cached memory
named-uncached-stm-across-1kb typical buffer-stm-across-1kb 1000 cycles        20     0  buffered: two addresses of 4 words, 2*(4 + 3*2) on the bus, more than the core's 12
cached-stm-across-1kb typical buffer-stm-across-1kb 1000 cycles                20     0  store misses, buffered and split as the uncached ones: 2*(4 + 3*2)
cached-load          typical  buffer-load     1000  cycles                     5      0  the same loop, cached: ldr+subs+bne
TABLE
)
printf '%-24s %-8s %12s %12s\n' case setting hand model
while read -r name setting mode n what per tol how; do
  opts=()
  case $name in named-uncached-*) opts=(--uncached "$buffer_range") ;; esac
  for k in 1 2; do
    QEMU_LD_PREFIX=$work/root bash "$repo/scripts/arm_cycles.sh" --memory "$setting" "${opts[@]}" -- "$probe" "$mode" $((n * k)) >"$work/$name.$k" 2>&1 ||
      { fail "$name" "the run failed: $(head -c 300 "$work/$name.$k")"; continue 2; }
  done
  a=$(counter "$work/$name.1" "$what") b=$(counter "$work/$name.2" "$what")
  model=$((b - a))
  hand=$(awk -v p="$per" -v n="$n" 'BEGIN { printf "%d", p * n + 0.5 }')
  slack=$(awk -v t="$tol" -v n="$n" 'BEGIN { printf "%d", t * n }')
  printf '%-24s %-8s %12s %12s  %s\n' "$name" "$setting" "$hand" "$model" "$how"
  diff=$((model - hand))
  if [ "${diff#-}" -le "$slack" ]; then pass "$name"; else fail "$name" "model $model, hand $hand (±$slack)"; fi
done <<<"$cases"

# arm_cycles.sh prints exactly its six lines after the program's own output, in order.
bash "$repo/scripts/arm_cycles.sh" -- "$probe" alu 10 >"$work/six" 2>"$work/six.err"
shape=$(sed 's/ [0-9]\+$/ N/' "$work/six" | tr '\n' ' ')
want="instructions N cycles N icache-misses N dcache-misses N write-buffer-stall-cycles N tlb-misses N "
if [ "$shape" = "$want" ]; then pass "arm_cycles.sh: six lines"; else fail "arm_cycles.sh: six lines" "got '$shape'"; fi
# --profile shares out the same clock: its functions add up to the totals, the loop's function first.
bash "$repo/scripts/arm_cycles.sh" --profile "$work/profile.txt" -- "$probe" alu 1000 >"$work/prof.six" 2>&1
sums=$(awk '!/^#/ { c += $1; i += $2 } END { print "instructions " i " cycles " c }' "$work/profile.txt" 2>/dev/null)
want="$(sed -n 's/^\(instructions\|cycles\) //p' "$work/prof.six" | paste -sd' ' | awk '{ print "instructions " $1 " cycles " $2 }')"
top=$(sed -n '2s/.* //p' "$work/profile.txt" 2>/dev/null)
if [ "$sums" = "$want" ] && [ "$top" = probe_main ]; then pass "arm_cycles.sh --profile: $sums, probe_main first"; else
  fail "arm_cycles.sh --profile" "sums '$sums', totals '$want', first '$top'"
fi
arm-none-eabi-strip -o "$work/stripped" "$probe"
bash "$repo/scripts/arm_cycles.sh" --profile "$work/p2.txt" -- "$work/stripped" alu 1 >"$work/strip.out" 2>&1
status=$?
if [ "$status" = 2 ] && grep -q "no function symbols" "$work/strip.out"; then pass "arm_cycles.sh --profile on a stripped program"; else
  fail "arm_cycles.sh --profile on a stripped program" "status $status: $(head -c 200 "$work/strip.out")"
fi

# The program's exit status and output pass through; bad options are named.
bash "$repo/scripts/arm_cycles.sh" -- "$probe" nonsense 1 >"$work/bad" 2>&1
status=$?
if [ "$status" = 2 ] && grep -q '^probe: unknown mode' "$work/bad" && grep -q '^cycles ' "$work/bad"; then
  pass "arm_cycles.sh: status and output pass through"
else
  fail "arm_cycles.sh: status and output pass through" "status $status: $(head -c 200 "$work/bad")"
fi
for bad in "--memory medium -- $probe alu 1|--memory must be fast, typical or slow" "--uncached 10 -- $probe alu 1|--uncached wants START-END" "-- $work/absent|no program" "$probe|usage"; do
  args=${bad%%|*} said=${bad#*|}
  # shellcheck disable=SC2086
  bash "$repo/scripts/arm_cycles.sh" $args >"$work/opt" 2>&1
  status=$?
  if [ "$status" = 2 ] && grep -q -- "$said" "$work/opt"; then pass "arm_cycles.sh $args"; else
    fail "arm_cycles.sh $args" "status $status: $(head -c 200 "$work/opt")"
  fi
done

# The timed run's phase stack, on made-up blocks (a host program).
if gcc -O2 -Wall -Wextra -Werror -o "$work/phases_test" "$repo/tools/armcycles/phases.c" \
  "$repo/tools/armcycles/phases_test.c" && (cd "$work" && ./phases_test >"$work/phases.out" 2>&1); then
  pass "the timed run's phases"
else
  fail "the timed run's phases" "$(grep FAIL "$work/phases.out" 2>/dev/null | head -n 3)"
fi
finish

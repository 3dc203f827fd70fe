#!/usr/bin/env bash
# test_harness.sh: builds the probe programs and checks the emulated handheld of scripts/gp2x_run.sh with them; ends with "N passed, N failed".
#
#   bash gp2x/harness/test_harness.sh
#
# Each probe is a libc-free ARMv4T program (probes/*.c) run as the game's
# zorvane.gpe. Timing checks only bound what real time guarantees (a sleep of
# 100 ms lets at least 100 ms of sound play) or are generous by seconds. The
# handheld is strict by default (the firmware's kernel and drivers); the
# probes written for the kinder one run with --fb-pages 2.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
here=$repo/gp2x/harness
run_sh=$repo/scripts/gp2x_run.sh

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
}
# expect NAME ACTUAL WANTED
expect() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "got '$2', wanted '$3'"; fi
}
# expect_line NAME FILE LINE: FILE holds LINE exactly.
expect_line() {
  if grep -qxF -- "$3" "$2" 2>/dev/null; then pass "$1"; else fail "$1" "no line '$3' in $(basename "$2"): $(head -c 300 "$2" 2>/dev/null | tr '\n' '|')"; fi
}
# field FILE NAME: the rest of the first line that starts with "NAME ".
field() { sed -n "s/^$2 //p" "$1" 2>/dev/null | head -n 1; }

for tool in arm-none-eabi-gcc qemu-arm gcc; do
  command -v "$tool" >/dev/null || { fail "tools" "$tool is missing"; finish; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gp2x-harness-test.XXXXXX") || { fail "scratch" "mktemp failed"; finish; }
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"

for probe in fb sound pad menu misc strict; do
  mkdir -p "$work/$probe"
  arm-none-eabi-gcc -march=armv4t -marm -mfloat-abi=soft -nostdlib -static -O1 -Wall -Wextra -Werror \
    -o "$work/$probe/zorvane.gpe" "$here/probes/$probe.c" -Wl,-Ttext-segment=0x8000 -lgcc ||
    { fail "build $probe" "the probe did not build"; finish; }
done
gcc -O2 -Wall -Wextra -Werror -o "$work/fnv" "$here/probes/fnv.c" || { fail "build fnv" "did not build"; finish; }

# run NAME PROBE [HARNESS OPTIONS...] [-- ARGS...]: the harness's exit status lands in $work/NAME.rc.
run() {
  local name=$1 probe=$2
  shift 2
  TMPDIR=$work/tmp bash "$run_sh" "$work/$name" --game "$work/$probe" "$@" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.rc"
  # Whatever happened, the scratch root is gone.
  if [ -n "$(ls -A "$work/tmp")" ]; then
    fail "$name: scratch root removed" "$(ls "$work/tmp")"
    rm -rf "${work:?}/tmp/"*
  fi
}
ran() { # NAME: the harness ran and the program ended with STATUS
  expect "$1: harness exit status" "$(cat "$work/$1.rc")" 0
  expect "$1: program status" "$(cat "$work/$1/status" 2>/dev/null)" "$2"
}

# ---- the screen ----
run fb fb --frames --fb-pages 2
ran fb 0
o=$work/fb
expect_line "fb: var screen info" "$o/stdout.txt" "var 0 320 240 320 480 0 0 16 11 5 5 6 0 5 0"
expect_line "fb: fix screen id" "$o/stdout.txt" "fix_id GP2X fb"
expect_line "fb: fix screen info (smem_len type visual ypanstep line_length)" "$o/stdout.txt" "fix 0 307200 0 2 1 640"
for bad in pan480 panx8 put32bpp pan240_single; do
  expect "fb: $bad refused with EINVAL" "$(field "$o/stdout.txt" "$bad")" "-22"
done
expect "fb: a single-page mode reads back" "$(field "$o/stdout.txt" single_var)" "0 240 0"
expect "fb: frame indices count from 0" "$(cut -d' ' -f1 "$o/frames.txt" | tr '\n' ' ')" "0 1 2 3 4 "
expect "fb: each pan and each offset-changing mode set is a flip, logged with the hash the program computed" \
  "$(cut -d' ' -f3 "$o/frames.txt" | tr '\n' ' ')" "$(sed -n 's/.* frame //p' "$o/stdout.txt" | tr '\n' ' ')"
if awk 'NF != 4 || $2 !~ /^[0-9]+$/ || length($3) != 16 || $3 ~ /[^0-9a-f]/ || $4 != "vblank" || $2 < last { bad = 1 } { last = $2 } END { exit bad }' "$o/frames.txt"; then
  pass "fb: frames.txt lines are 'index ms hash vblank' for two pages' pans, ms never decreasing"
else
  fail "fb: frames.txt lines are 'index ms hash vblank' for two pages' pans, ms never decreasing" "$(tr '\n' '|' <"$o/frames.txt")"
fi
expect "fb: screen.raw is the page shown at the end" "$("$work/fnv" "$o/screen.raw")" "$(field "$o/stdout.txt" screen)"
expect "fb: frames.raw holds each shown page" "$("$work/fnv" "$o/frames.raw" | tr '\n' ' ')" \
  "$(cut -d' ' -f3 "$o/frames.txt" | tr '\n' ' ')"
expect "fb: a program that never opens the sound device" "$(cat "$o/sound.txt")" "device not opened"
expect "fb: no hand-over" "$(cat "$o/menu.txt")" "none"
run fb fb --fb-pages 2
expect "fb: a run without --frames leaves no frames.raw from an earlier run" "$([ -e "$o/frames.raw" ] && echo kept)" ""

# ---- the sound ----
run sound sound
ran sound 0
o=$work/sound
while read -r name want; do
  expect "sound: $name answered" "$(field "$o/stdout.txt" "$name")" "$want"
done <<'EOF'
fmt_s8 0 16
fmt_query 0 16
fmt_u8 0 16
fmt_s16 0 16
channels5 0 2
channels1 0 1
stereo1 0 1
speed100000 0 48000
speed22050 0 22050
reset 0 0
space_dry 0 4 4 4096 16384
EOF
read -r r frags total size _ <<<"$(field "$o/stdout.txt" space_empty)"
expect "sound: with a fragment queued, 63 of 64 are free" "$r $frags $total $size" "0 63 64 4096"
read -r r frags total size _ <<<"$(field "$o/stdout.txt" space_reset)"
expect "sound: RESET empties the buffer; a fragment queued again, 3 of 4 are free" "$r $frags $total $size" "0 3 4 4096"
read -r _ _ _ _ full <<<"$(field "$o/stdout.txt" space_full)"
# The buffer holds three seconds: it cannot have drained between two calls.
if [ -n "$full" ] && [ "$full" -lt 262144 ]; then pass "sound: a filled buffer has less room"; else fail "sound: a filled buffer has less room" "free $full"; fi
read -r r frags total size later <<<"$(field "$o/stdout.txt" space_later)"
# 100 ms at 22050 Hz, 16-bit stereo plays at least 8,820 bytes.
if [ "${later:-0}" -ge 8820 ] && [ "$later" -le 262144 ] && [ "$frags" = $((later / 4096)) ] && [ "$r $total $size" = "0 64 4096" ]; then
  pass "sound: the buffer refills as the device plays"
else
  fail "sound: the buffer refills as the device plays" "$(field "$o/stdout.txt" space_later)"
fi
for l in "rate 22050" "format S16_LE" "channels 2" "fragments 4" "fragment_bytes 4096" "overfills 0"; do
  expect_line "sound: sound.txt $l" "$o/sound.txt" "$l"
done
underruns=$(field "$o/sound.txt" underruns) silent=$(field "$o/sound.txt" silent_ms)
# 600 ms without writing after 186 ms of queued sound: over 400 ms of silence.
if [ "${underruns:-0}" -ge 1 ] && [ "${silent:-0}" -ge 400 ]; then pass "sound: running dry is an underrun with its silence"; else fail "sound: running dry is an underrun with its silence" "underruns '$underruns' silent_ms '$silent'"; fi
expect "sound: sound.raw holds every byte written" "$(stat -c %s "$o/sound.raw")" "$(field "$o/stdout.txt" total)"
if od -An -tu1 -v "$o/sound.raw" | tr -s ' ' '\n' | sed '/^$/d' | awk '$1 != (NR - 1) % 256 { exit 1 }'; then
  pass "sound: sound.raw holds the bytes in order"
else
  fail "sound: sound.raw holds the bytes in order" "content differs"
fi
read -r _ mixer_rest <<<"$(field "$o/stdout.txt" mixer)"
expect "sound: the mixer reads back its volume" "$mixer_rest" "0 0 15410"

run sound_defaults sound -- defaults
ran sound_defaults 0
o=$work/sound_defaults
for l in "rate 8000" "format S16_LE" "channels 1" "fragments 16" "fragment_bytes 32768"; do
  expect_line "sound: a device never set up reports the driver's defaults: $l" "$o/sound.txt" "$l"
done
expect "sound: bytes written without set-up still land" "$(stat -c %s "$o/sound.raw")" 800

run sound_overfill sound -- overfill
ran sound_overfill 0
expect_line "sound: writing past what GETOSPACE allows is an overfill" "$work/sound_overfill/sound.txt" "overfills 1"

run sound_thread sound -- thread
ran sound_thread 0
expect "sound: GETOSPACE from a second thread (another host task) is answered" \
  "$(field "$work/sound_thread/stdout.txt" thread | cut -d' ' -f1-5)" "0 1 3 4 4096"

# ---- the pad ----
cat >"$work/pad.txt" <<'EOF'
# A is held from the start
0 A down
0.3 START down   # a comment after the event

0.5 a up
0.7 START up
0.7 VOLUP down
EOF
run pad pad --pad "$work/pad.txt" -- 1300
ran pad 0
o=$work/pad
# Bits 19-31 read set, as on an idle F100: the probe prints the word as a signed 32-bit number.
idle=$((0xfff80000 - 0x100000000))
expect "pad: the states a polling program sees, in order" "$(awk '$1 == "state" { printf "%s ", $3 }' "$o/stdout.txt")" \
  "$((idle | 4096)) $((idle | 4352)) $((idle | 256)) $((idle | 65536)) "
expect "pad: a button down at 0 is held at the first read" "$(head -n 1 "$o/stdout.txt")" "state 0 $((idle | 4096))"
# Probe time runs behind the schedule by qemu's start-up; allow a second either way.
while read -r state at; do
  t=$(awk -v s="$state" '$1 == "state" && $3 == s { print $2; exit }' "$o/stdout.txt")
  if [ -n "$t" ] && [ "$t" -ge $((at - 1000)) ] && [ "$t" -le $((at + 1000)) ]; then
    pass "pad: state $state arrives near ${at} ms"
  else
    fail "pad: state $state arrives near ${at} ms" "seen at '${t}' ms"
  fi
done <<EOF
$((idle | 4352)) 300
$((idle | 256)) 500
$((idle | 65536)) 700
EOF

# ---- the hand-over to the menu ----
# NAME | HARNESS OPTIONS | PROBE ARGS | STATUS | STDOUT | MENU.TXT (lines joined by ';')
while IFS='|' read -r name opts pargs status out menu; do
  # shellcheck disable=SC2086 # the table's fields are word lists
  run "menu_$name" menu $opts -- $pargs
  ran "menu_$name" "$status"
  o=$work/menu_$name
  expect "menu $name: what the program saw" "$(tr '\n' ';' <"$o/stdout.txt")" "$out"
  expect "menu $name: menu.txt" "$(tr '\n' ';' <"$o/menu.txt")" "$menu"
  if [ "$status" = exec ]; then
    expect "menu $name: nothing after the execve in the system-call log" "$(tail -n 1 "$o/syscalls.txt" | cut -d' ' -f2 | cut -c1-7)" "execve("
  fi
done <<'EOF'
to_menu||/usr/gp2x /usr/gp2x/gp2xmenu|exec|chdir 0;|program /usr/gp2x/gp2xmenu;args /usr/gp2x/gp2xmenu;cwd /usr/gp2x;
missing_menu||/usr/gp2x /usr/gp2x/nomenu|7|chdir 0;execve -2;|none;
chdir_missing||/nowhere /usr/gp2x/gp2xmenu|exec|chdir -2;|program /usr/gp2x/gp2xmenu;args /usr/gp2x/gp2xmenu;cwd /mnt/sd/zorvane;
chdir_to_file||/usr/gp2x/gp2xmenu /usr/gp2x/gp2xmenu|exec|chdir -20;|program /usr/gp2x/gp2xmenu;args /usr/gp2x/gp2xmenu;cwd /mnt/sd/zorvane;
relative_exec||/usr/gp2x ./gp2xmenu one two|exec|chdir 0;|program /usr/gp2x/gp2xmenu;args ./gp2xmenu one two;cwd /usr/gp2x;
dotdot_stops_at_root||../../../../.. usr/gp2x/gp2xmenu|exec|chdir 0;|program /usr/gp2x/gp2xmenu;args usr/gp2x/gp2xmenu;cwd /;
relative_chdir|--cwd /|usr/gp2x gp2xmenu|exec|chdir 0;|program /usr/gp2x/gp2xmenu;args gp2xmenu;cwd /usr/gp2x;
EOF

# ---- the run itself ----
run args misc --env FOO=bar --env 'SPACED=a b' -- args "two words" -x
ran args 0
o=$work/args
expect "run: argv" "$(sed -n 's/^arg //p' "$o/stdout.txt" | tr '\n' ';')" "/mnt/sd/zorvane/zorvane.gpe;args;two words;-x;"
expect "run: a clean environment plus --env" "$(sed -n 's/^env //p' "$o/stdout.txt" | sort | tr '\n' ';')" "FOO=bar;HOME=/;PATH=/bin:/usr/bin;SPACED=a b;"
expect "run: the program's stderr" "$(cat "$o/stderr.txt")" "probe stderr line"
expect "run: syscalls.txt holds only qemu's log" "$(grep -cv '^[0-9]* ' "$o/syscalls.txt")" 0

run opens misc -- opens
ran opens 0
expect "run: every device opens; host devices stay out" "$(tr '\n' ';' <"$work/opens/stdout.txt")" \
  "open /dev/fb0 0;open /dev/dsp 0;open /dev/mixer 0;open /dev/GPIO 0;open /dev/kmsg -2;open /dev/null 0;"
run no_devices misc --no-fb --no-sound --no-pad -- opens
ran no_devices 0
o=$work/no_devices
expect "run: --no-fb --no-sound --no-pad make the opens fail with ENOENT" "$(tr '\n' ';' <"$o/stdout.txt")" \
  "open /dev/fb0 -2;open /dev/dsp -2;open /dev/mixer -2;open /dev/GPIO -2;open /dev/kmsg -2;open /dev/null 0;"
expect "run: --no-sound in sound.txt" "$(cat "$o/sound.txt")" "device absent"
expect "run: --no-fb leaves no screen.raw" "$([ -e "$o/screen.raw" ] && echo written)" ""

run files misc -- files
ran files 0
expect "run: a file created by absolute path opens again" "$(tr '\n' ';' <"$work/files/stdout.txt")" \
  "save 0 6 6;save_back saved;tmp 0;outside -2;"
expect "run: it was created in the handheld, not on the host" "$(for f in /mnt/sd/zorvane/save.dat /home/nobody/escape.txt; do [ -e "$f" ] && echo "$f"; done)" ""

run exit5 misc -- exit 5
ran exit5 5
run sigill misc -- ill
ran sigill "signal 4"
run spin misc --timeout 1 -- spin
ran spin timeout

TMPDIR=$work/tmp bash "$run_sh" "$work/kept" --game "$work/misc" --keep-root -- exit 0 >"$work/kept.log" 2>&1
kept=$(sed -n 's/^gp2x_run: the handheld.s root is kept in //p' "$work/kept.log")
if [ -n "$kept" ] && [ -f "$kept/dev/fb0" ] && [ -x "$kept/usr/gp2x/gp2xmenu" ] && [ -f "$kept/mnt/sd/zorvane/zorvane.gpe" ]; then
  pass "run: --keep-root keeps the handheld's root"
else
  fail "run: --keep-root keeps the handheld's root" "$(tr '\n' '|' <"$work/kept.log")"
fi
[ -n "$kept" ] && [ -L "$kept/dev/mem" ] && rm -f "$(readlink "$kept/dev/mem")" # kept with the root, in /dev/shm
rm -rf "${work:?}/tmp/"*

# ---- the firmware's strict ways (the default handheld) ----
run strict_sleeps strict -- sleeps
ran strict_sleeps 0
o=$work/strict_sleeps
# HZ=100: 1 ms becomes two ticks, so 10-20 ms; a loaded host may only add, so the shortest of five is taken.
for what in sleep_1ms_us select_1ms_us; do
  us=$(field "$o/stdout.txt" "$what")
  if [ -n "$us" ] && [ "$us" -ge 10000 ] && [ "$us" -le 21000 ]; then pass "strict: $what lasts 10-20 ms"; else fail "strict: $what lasts 10-20 ms" "'$us' us"; fi
done
us=$(field "$o/stdout.txt" yield_us)
if [ -n "$us" ] && [ "$us" -lt 5000 ]; then pass "strict: sched_yield does not sleep a tick"; else fail "strict: sched_yield does not sleep a tick" "'$us' us"; fi
run strict_sleeps_precise strict --precise-sleeps -- sleeps
us=$(field "$work/strict_sleeps_precise/stdout.txt" sleep_1ms_us)
if [ -n "$us" ] && [ "$us" -lt 10000 ]; then pass "strict: --precise-sleeps sleeps as asked"; else fail "strict: --precise-sleeps sleeps as asked" "'$us' us"; fi

run strict_fb strict -- fb
ran strict_fb 0
o=$work/strict_fb
expect "strict fb: one page of 153,600 bytes, pan step 0" "$(field "$o/stdout.txt" fb_fix)" "153600 0"
expect "strict fb: 480 virtual lines are taken and read back" "$(field "$o/stdout.txt" fb_put480)" "0 480"
expect "strict fb: a pan to line 240 is EINVAL, to 0 succeeds" "$(field "$o/stdout.txt" fb_pan)" "-22 0"
expect "strict fb: the pan to 0 is a late flip" "$(cut -d' ' -f4 "$o/frames.txt" | tr '\n' ' ')" "late "

run strict_display strict --frames -- display
ran strict_display 0
o=$work/strict_display
expect "strict display: the picture starts at mmsp2fb's page 0x03101000" "$(field "$o/stdout.txt" mem_picture)" "$((0x0310)) $((0x1000))"
# gap_ok NAME HZ OUT: at most HZ/2 rising edges in half a second, and a third
# of the times between them within 1.5 ms of a refresh (a busy host may hide
# some blanks from the probe, or show it one late).
gap_ok() {
  local edges gaps period
  edges=$(field "$3" mem_vsync_edges_500ms) gaps=$(field "$3" mem_vsync_gaps_us) period=$((1000000 / $2))
  if [ -n "$edges" ] && [ "$edges" -ge 4 ] && [ "$edges" -le $(($2 / 2 + 1)) ] &&
    tr ' ' '\n' <<<"$gaps" | awk -v p="$period" '$1 >= p - 1500 && $1 <= p + 1500 { near++ } END { exit near * 3 < NR }'; then
    pass "$1"
  else
    fail "$1" "$edges edges, gaps $gaps us"
  fi
}
gap_ok "strict display: VSYNC rises at 80 Hz by default" 80 "$o/stdout.txt"
expect "strict display: the probe saw its blanks" "$(field "$o/stdout.txt" mem_flips)" 1
expect "strict display: flips, each with its kind" "$(cut -d' ' -f3,4 "$o/frames.txt" | tr '\n' ';')" \
  "$(field "$o/stdout.txt" mem_page0) vblank;$(field "$o/stdout.txt" mem_page1) late;$("$work/fnv" <(head -c 153600 /dev/zero)) late;"
expect "strict display: frames.raw holds each picture" "$("$work/fnv" "$o/frames.raw" | tr '\n' ' ')" "$(cut -d' ' -f3 "$o/frames.txt" | tr '\n' ' ')"
expect "strict display: registers.txt, changed and put back" "$(tr '\n' ';' <"$o/registers.txt")" \
  "MLC_STL_OADRL 0x1000 0x1000;MLC_STL_OADRH 0x0310 0x0310;"
run strict_display_left strict -- display_left
expect "strict display: a register left changed shows in registers.txt" "$(tr '\n' ';' <"$work/strict_display_left/registers.txt")" \
  "MLC_STL_OADRL 0x1000 0x0000;MLC_STL_OADRH 0x0310 0x03f7;"
run strict_refresh strict --refresh 50 -- display
gap_ok "strict display: --refresh 50 sets the rate" 50 "$work/strict_refresh/stdout.txt"
run strict_no_mem strict --no-mem -- display
expect "strict display: --no-mem makes /dev/mem ENOENT" "$(field "$work/strict_no_mem/stdout.txt" mem_open)" -2
expect "strict display: --no-mem writes no registers.txt" "$([ -e "$work/strict_no_mem/registers.txt" ] && echo written)" ""

run strict_sound strict -- sound
ran strict_sound 0
o=$work/strict_sound
expect "strict sound: S16 whatever is asked, 32 KB fragments" "$(field "$o/stdout.txt" dsp_defaults)" "16 32768"
expect "strict sound: SETFRAGMENT before data is taken" "$(field "$o/stdout.txt" dsp_fragment_before)" 4096
expect "strict sound: SETFRAGMENT after data changes nothing" "$(field "$o/stdout.txt" dsp_fragment_after)" 4096
expect "strict sound: GETOSPACE with a fragment queued is answered" "$(field "$o/stdout.txt" dsp_space | cut -d' ' -f1-3)" "0 8 4096"
run strict_oops strict -- oops
expect "strict sound: GETOSPACE before a whole fragment ends the run" "$(cat "$work/strict_oops/status")" oops
expect "strict sound: nothing after the oops" "$(field "$work/strict_oops/stdout.txt" dsp_space)" ""
if grep -q 'SNDCTL_DSP_GETOSPACE.*100 of the first fragment.s 4096 bytes' "$work/strict_oops/oops.txt" 2>/dev/null; then
  pass "strict sound: oops.txt names the call"
else
  fail "strict sound: oops.txt names the call" "$(cat "$work/strict_oops/oops.txt" 2>/dev/null)"
fi

run strict_mixer strict --mixer-pcm 30 -- mixer
ran strict_mixer 0
expect "strict mixer: --mixer-pcm sets the level found" "$(field "$work/strict_mixer/stdout.txt" mixer_pcm)" $((30 | 30 << 8))
if awk 'NF == 4 && $1 ~ /^[0-9]+$/ && $2 == "pcm" && $3 == 75 && $4 == 70 { ok = 1 } END { exit !ok }' "$work/strict_mixer/mixer.txt"; then
  pass "strict mixer: each write is a line of mixer.txt"
else
  fail "strict mixer: each write is a line of mixer.txt" "$(tr '\n' '|' <"$work/strict_mixer/mixer.txt")"
fi

# ---- bad usage: status 2, a message saying what was wrong, nothing run ----
printf '0 A down\n' >"$work/good_pad.txt"
: >"$work/a_file"
mkdir -p "$work/empty_game"
# NAME | PAD FILE CONTENT (\n escapes, empty for none) | OPTIONS (after OUT) | MESSAGE FRAGMENT
while IFS='|' read -r name content opts message; do
  opts=${opts//@work/$work}
  out_dir=$work/usage_$name
  if [ -n "$content" ]; then
    printf '%b' "$content" >"$work/$name.pad"
    opts="--pad $work/$name.pad $opts"
    message=${message//@pad/$work/$name.pad}
  fi
  [ "$name" = out_is_file ] && out_dir=$work/a_file
  # shellcheck disable=SC2086
  TMPDIR=$work/tmp bash "$run_sh" "$out_dir" --game "$work/misc" $opts -- exit 0 >"$work/usage.log" 2>&1
  rc=$?
  if [ "$rc" = 2 ] && grep -qF -- "$message" "$work/usage.log" && { [ "$name" = out_is_file ] || [ ! -e "$out_dir" ]; } &&
    [ -z "$(ls -A "$work/tmp")" ]; then
    pass "usage $name"
  else
    fail "usage $name" "status $rc, output: $(head -c 300 "$work/usage.log" | tr '\n' '|')"
  fi
done <<'EOF'
unknown_button|0 A down\n1.5 Q down\n||@pad:2: unknown button 'Q'
bad_time|abc A down\n||@pad:1: bad time 'abc'
negative_time|-1 A down\n||@pad:1: bad time '-1'
exponent_time|1e3 A down\n||@pad:1: bad time '1e3'
bad_action|# fine\n\n1 A press\n||@pad:3: expected 'down' or 'up', found 'press'
missing_field|1 A\n||@pad:1: expected 'SECONDS BUTTON down|up', found 2 fields
extra_field|1 A down now\n||@pad:1: expected 'SECONDS BUTTON down|up', found 4 fields
pad_and_no_pad|0 A down\n|--no-pad|--pad and --no-pad contradict
missing_pad_file||--pad @work/none.txt|is not a file
out_is_file|||exists and is not a folder
unknown_option||--bogus|unknown option '--bogus'
zero_timeout||--timeout 0|--timeout takes a positive number
word_timeout||--timeout soon|--timeout takes a positive number
env_without_value||--env FOO|--env takes NAME=VALUE
relative_cwd||--cwd usr|--cwd takes an absolute path
missing_cwd||--cwd /nowhere|is not a folder inside the handheld
escaping_cwd||--cwd /../../..|is not a folder inside the handheld
bad_fb_pages||--fb-pages 3|--fb-pages takes 1 or 2
bad_refresh||--refresh fast|--refresh takes a rate in Hz
bad_mixer_pcm||--mixer-pcm 101|--mixer-pcm takes a level from 0 to 100
missing_game||--game @work/none|is not a folder
game_without_gpe||--game @work/empty_game|holds no zorvane.gpe
EOF
TMPDIR=$work/tmp bash "$run_sh" >"$work/usage.log" 2>&1
expect "usage: no arguments at all" "$? $(grep -c 'give the output folder' "$work/usage.log")" "2 1"

finish

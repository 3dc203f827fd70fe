#!/usr/bin/env bash
# The GP2X checks: the program as the handheld's CPU and kernel need it, the
# suites and every frame under qemu-arm's ARMv4T model, and the packed program
# itself in the emulated handheld (scripts/gp2x_run.sh): its screen, pad,
# sound, hand-over and system calls.
#
#   bash gp2x/check.sh build-gp2x/zorvane-<version>-gp2x.zip PREFIX
#
# PREFIX holds the libraries the program was linked with (scripts/gp2x.sh).
# Called by `bash scripts/gp2x.sh --test`; ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
prefix=$2
elf=$root/build-gp2x/zorvane.elf
demo=$root/build-gp2x/demo
run=$root/build/run
start=$(date +%s)

source scripts/lib.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package: one folder, the program stripped, its assets beside it.
unzip -q "$zip" -d "$work/sd"
listing=$(cd "$work/sd" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./zorvane/LICENSE ./zorvane/README.txt ./zorvane/data/fire_palette.txt ./zorvane/gfx/bfont.bmp ./zorvane/gfx/bob1.bmp ./zorvane/gfx/lfont.bmp ./zorvane/gfx/zar.bmp ./zorvane/gfx/zorvane.bmp ./zorvane/quick5.ogg ./zorvane/zorvane-timedemo.gpe ./zorvane/zorvane.gpe "
[ "$listing" = "$want" ]
result $? "the zip holds: $listing"
game=$work/sd/zorvane
! arm-none-eabi-readelf -S "$game/zorvane.gpe" | grep -q '\.symtab'
result $? "zorvane.gpe still has its symbols"

# The timing entry: a script the menu runs from the folder, which comes back to
# the menu even when the program fails (here a stand-in that does, and a menu
# moved into the scratch folder).
script=$game/zorvane-timedemo.gpe
mkdir -p "$work/script/usr/gp2x" "$work/script/game"
printf '#!/bin/sh\necho "$@" >args\nexit 1\n' >"$work/script/game/zorvane.gpe"
printf '#!/bin/sh\necho menu\n' >"$work/script/usr/gp2x/gp2xmenu"
sed "s#/usr/gp2x#$work/script/usr/gp2x#g" "$script" >"$work/script/game/zorvane-timedemo.gpe"
chmod 755 "$work/script/game/"*.gpe "$work/script/usr/gp2x/gp2xmenu"
[ -x "$script" ] && [ "$(head -n 1 "$script")" = '#!/bin/sh' ] && sh -n "$script" &&
  [ "$(cd "$work/script/game" && ./zorvane-timedemo.gpe 2>&1)" = menu ] &&
  [ "$(cat "$work/script/game/args")" = --timedemo ]
result $? "zorvane-timedemo.gpe: not an executable sh script that runs zorvane.gpe --timedemo and returns to the menu"

# The program as Linux 2.4 loads it: a static ARM executable, no interpreter,
# no thread-local storage, soft float, not the 26-bit APCS.
headers=$(arm-none-eabi-readelf -h -l "$game/zorvane.gpe")
flags=$(awk '/Flags:/ { sub(",", "", $2); print $2 }' <<<"$headers")
grep -q 'Type:.*EXEC' <<<"$headers" && grep -q 'Machine:.*ARM' <<<"$headers" &&
  ! grep -qE '^\s+(INTERP|TLS|DYNAMIC)\b' <<<"$headers" && grep -q 'soft-float' <<<"$headers" &&
  [ $((${flags:-8} & 8)) = 0 ] # EF_ARM_APCS_26: refused by a 32-bit ARM's kernel
result $? "zorvane.gpe is not a static soft-float ARM executable without TLS: $(grep -E 'Type|Flags' <<<"$headers" | tr -s ' ')"

# Every object and library on the link line is built for ARMv4T.
arch=(-march=armv4t -marm -mfloat-abi=soft)
linked=("$prefix"/lib/gp2x_start.o "$prefix"/lib/lib*.a "$demo"/src/*/lib*.a)
for part in libc.a libm.a libstdc++.a libgcc.a crti.o crtbegin.o crtend.o crtn.o; do
  linked+=("$(arm-none-eabi-gcc "${arch[@]}" -print-file-name=$part)")
done
bad=""
for f in "${linked[@]}"; do
  [ -s "$f" ] || continue
  tags=$(arm-none-eabi-readelf -A "$f" 2>/dev/null | sed -n 's/.*Tag_CPU_arch: //p' | sort -u | tr '\n' ' ')
  [ -z "$tags" ] || [ "$tags" = "v4T " ] || bad+="$(basename "$f"): $tags; "
done
arm-none-eabi-readelf -A "$elf" | grep -q 'Tag_CPU_arch: v4T' && [ -z "$bad" ]
result $? "built for more than ARMv4T: ${bad:-by the attributes of the program itself}"
echo "linked for ARMv4T: ${#linked[@]} objects and libraries, each Tag_CPU_arch v4T"

# The instructions themselves, the system calls' form, the user helpers.
arm-none-eabi-objdump -d "$elf" >"$work/disassembly.txt"
faults=$(python3 gp2x/check/binary.py "$work/disassembly.txt")
[ -z "$faults" ]
result $? "the program's disassembly: $(head -n 5 <<<"$faults")"
swis=$(grep -cE $'\tsvc\t0x009' "$work/disassembly.txt")
echo "disassembly: $(grep -cE '^ +[0-9a-f]+:' "$work/disassembly.txt") lines, $swis system calls (all swi 0x900000+n), no instruction newer than ARMv4T outside libgcc's VFP/iWMMXt unwinder helpers"

# The suites and every frame, under the same CPU model and C library.
arm() { (cd "$run" && SDL_VIDEODRIVER=dummy timeout 600 qemu-arm -cpu ti925t "$@"); }
for suite in platform gfx font effects; do
  out=$(arm "$demo/tests/$suite/${suite}_tests" --gtest_brief=1 2>&1) || true
  count_suite "$suite" "$out" "under qemu-arm -cpu ti925t"
done
native=$(cd "$run" && SDL_VIDEODRIVER=dummy ./framehash --every)
cross=$(arm "$demo/run/framehash" --every)
[ -n "$native" ] && [ "$cross" = "$native" ]
result $? "framehash --every under ARMv4T differs from the native in $(diff <(echo "$native") <(echo "$cross") | grep -c '^>') of $(wc -l <<<"$native") lines"
echo "framehash --every: $(wc -l <<<"$cross") frames, each equal to the native one"

# The emulated handheld, as strict as the firmware's kernel and drivers
# unless a run asks for a kinder setting. handheld NAME [harness options] -- [program options]
handheld() {
  local name=$1
  shift
  bash scripts/gp2x_run.sh "$work/$name" --game "$game" --timeout 300 "$@" >/dev/null 2>"$work/$name.harness" ||
    { cat "$work/$name.harness"; return 1; }
}
status() { cat "$work/$1/status" 2>/dev/null; }
handed_over() { # the run ended in the menu program, started from its folder
  [ "$(status "$1")" = exec ] &&
    [ "$(cat "$work/$1/menu.txt")" = "$(printf 'program /usr/gp2x/gp2xmenu\nargs /usr/gp2x/gp2xmenu\ncwd /usr/gp2x')" ]
}

# START held from the start: the first picture is capture --at's, then the menu.
printf '0 START down\n' >"$work/start.pad"
for at in 20.5 47.5; do
  handheld "from-$at" --frames --pad "$work/start.pad" -- --from "$at"
  handed_over "from-$at"
  result $? "--from $at with START held: status $(status "from-$at"), menu: $(tr '\n' ' ' <"$work/from-$at/menu.txt" 2>/dev/null)"
  (cd "$run" && ./capture --at "$at" --png "$work/at-$at.png" >/dev/null 2>&1) &&
    ffmpeg -v error -i "$work/at-$at.png" -f rawvideo -pix_fmt rgb24 "$work/at-$at.rgb"
  line=$(python3 gp2x/check/media.py picture "$work/from-$at/frames.raw" "$work/at-$at.rgb")
  result $? "--from $at: $line"
  echo "--from $at, START held: $line; $(wc -l <"$work/from-$at/frames.txt") frames shown, then the menu"
done
# The display controller's registers the program changed are as the menu left them.
regs=$(cat "$work/from-20.5/registers.txt" 2>/dev/null)
[ -n "$regs" ] && awk '$2 != $3 { bad = 1 } END { exit bad }' <<<"$regs"
result $? "registers not put back before the hand-over: $(tr '\n' ';' <<<"$regs")"
echo "registers at start and at the hand-over: $(tr '\n' ';' <<<"$regs")"

# The pace: 60 pictures a second, each switched inside a vertical blank of
# the 80 Hz panel, on a kernel whose sleeps are whole ticks. Counted over the
# two seconds after the first second of the show's first picture (the
# program's start-up flips a black screen first).
printf '8 START down\n' >"$work/pace.pad"
handheld pace --pad "$work/pace.pad" -- --from 20.5
black=$(python3 -c 'import sys; h = 14695981039346656037
for _ in range(153600): h = ((h ^ 0) * 1099511628211) % 2**64
print("%016x" % h)')
line=$(awk -v black="$black" 'first == "" && $3 != black { first = $2 } first != "" && $2 >= first + 1000 && $2 < first + 3000 { n++; if ($4 != "vblank") late++ } END { printf "%d %d", n, late }' "$work/pace/frames.txt")
read -r flips late <<<"$line"
[ "${flips:-0}" -ge 118 ] && [ "${late:-1}" = 0 ]
result $? "the pace: $flips flips in 2 s, $late of them outside the blank"
echo "the pace, --from 20.5: $flips flips in 2 s, $late outside the vertical blank; $(tr '\n' ' ' <"$work/pace/stderr.txt")"

# The timed handheld: the fire in the ARM920T model's time at the typical
# setting, START 4 s after the program starts (its own clock): a line of
# cycles.txt for every frame, its parts adding up (cyclesplot refuses it
# otherwise), none over 3.33 M cycles and none dropped. Run twice at once:
# the handheld's time is the model's, so the host's load changes nothing,
# not a cycle, not a picture.
printf '4 START down\n' >"$work/timed.pad"
handheld timed --timed --memory typical --pad "$work/timed.pad" -- --from 1 &
twin=$!
handheld timed-twin --timed --memory typical --pad "$work/timed.pad" -- --from 1
wait "$twin"
table=$(cd "$run" && ../tools/cyclesplot/cyclesplot "$work/timed/cycles.txt" "$work/timed/cycles.png" 1 2>&1)
all=$(awk '$1 == "all"' <<<"$table")
handed_over timed && [ "$(head -n 1 "$work/timed/cycles.txt")" = "# memory typical" ] &&
  awk '{ exit !($2 >= 100 && $5 == 0 && $6 == 0) }' <<<"$all"
result $? "timed fire at typical: status $(status timed); $table"
cmp -s "$work/timed/cycles.txt" "$work/timed-twin/cycles.txt" && cmp -s "$work/timed/frames.txt" "$work/timed-twin/frames.txt"
result $? "the timed handheld repeats itself: two runs at once, the same cycles.txt and frames.txt"
echo "timed handheld, fire from 1 s at typical: $(awk '{ printf "%d frames, median %d cycles, worst %d, %d over 3.33 M, %d dropped", $2, $3, $4, $5, $6 }' <<<"$all")"

# --timedemo in the timed handheld: its figures are the model's.
handheld timed-demo --timed -- --timedemo --from 39.5 --to 40
handed_over timed-demo && grep -q '^scene fire 30 ' "$work/timed-demo/stdout.txt"
result $? "--timedemo in the timed handheld: status $(status timed-demo); $(tr '\n' ' ' <"$work/timed-demo/stdout.txt" 2>/dev/null)"
echo "--timedemo in the timed handheld: $(grep -E '^(scene|show)' "$work/timed-demo/stdout.txt" | tr '\n' ' ')"

# The end: from 136 s it plays out by itself, and its sound is the desktop's.
handheld end -- --from 136
handed_over end
result $? "--from 136 did not play to the end and hand over: status $(status end)"
(cd "$run" && SDL_AUDIODRIVER=dummy ./musicdump 136 2 "$work/end-desktop.raw" 62)
line=$(python3 gp2x/check/media.py sound "$work/end/sound.raw" "$work/end-desktop.raw" 2)
result $? "--from 136: $line"
grep -qx 'underruns 0' "$work/end/sound.txt"
result $? "--from 136 ran the sound device dry: $(tr '\n' ' ' <"$work/end/sound.txt")"
echo "--from 136: $line; $(tr '\n' ' ' <"$work/end/sound.txt")"

# --timedemo in the handheld, across the fire's end at 40 s: the frames before
# 39.5 s drawn unseen, then the timed frames as fast as they go, faster than
# the panel shows them: every picture shown among them is one of framehash's,
# in the show's order (around them: the mode set's black page before, the
# firmware's page given back at the hand-over after);
# timedemo.txt lands beside the .gpe on the SD card, then the menu.
handheld timedemo --keep-root -- --timedemo --from 39.5 --to 40.5
kept=$(sed -n 's/^gp2x_run: the handheld.s root is kept in //p' "$work/timedemo.harness")
report=$(cat "$kept/mnt/sd/zorvane/timedemo.txt" 2>/dev/null)
[ -n "$kept" ] && rm -rf "$kept"
handed_over timedemo && [ "$report" = "$(cat "$work/timedemo/stdout.txt")" ] &&
  [ "$(sed -n 1,3p <<<"$report")" = "$(printf 'zorvane-timedemo 1\nversion %s\nrange 39.500 40.500' \
    "$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)")" ] &&
  awk 'BEGIN { ok = 1 } $1 == "scene" { s = s $2 " " $3 " "; ok = ok && $4 > 0 && $4 <= $5 } $1 == "show" { n = $2 }
    END { exit !(ok && s == "fire 30 bobs 30 " && n == 60) }' <<<"$report" &&
  sed -n '2371,2430p' <<<"$native" | awk '{ print $3 }' >"$work/timedemo/native.txt" &&
  awk 'NR == FNR { at[$1] = NR; next } ($3 in at) { if (at[$3] <= last) bad = 1; last = at[$3]; n++ }
    END { exit bad || n < 2 }' "$work/timedemo/native.txt" "$work/timedemo/frames.txt"
result $? "--timedemo --from 39.5 --to 40.5: status $(status timedemo), $(wc -l <"$work/timedemo/frames.txt") flips, timedemo.txt: $(tr '\n' '|' <<<"$report")"
echo "--timedemo --from 39.5 --to 40.5 in the handheld: $(grep -E '^(scene|show)' <<<"$report" | tr '\n' ';'), $(awk 'NR == FNR { at[$1]; next } ($3 in at) { n++ } END { print n + 0 }' "$work/timedemo/native.txt" "$work/timedemo/frames.txt") of its 60 frames shown, each framehash's"

# Memory: the program's image, the most heap it took and the screen it mapped,
# against the 23 MB or so that the handheld leaves its programs.
image=$(arm-none-eabi-size "$elf" | awk 'NR == 2 { print $4 }')
breaks=$(sed -n 's/^[0-9]\+ brk(.*) = \(0x[0-9a-f]*\)$/\1/p' "$work/end/syscalls.txt" |
  while read -r b; do echo $((b)); done | sort -n)
heap=$([ -n "$breaks" ] && echo $(($(tail -n 1 <<<"$breaks") - $(head -n 1 <<<"$breaks"))))
mapped=$(sed -n 's/^[0-9]\+ mmap2(NULL,\([0-9]*\),.*/\1/p' "$work/end/syscalls.txt" | awk '{ s += $1 } END { print s + 0 }')
total=$((image + ${heap:-0} + mapped))
[ -n "$heap" ] && [ "$total" -lt $((16 * 1024 * 1024)) ]
result $? "memory: image $image, heap ${heap:-?}, mapped $mapped bytes"
echo "memory: program image $((image / 1024)) KB, heap at most $((${heap:-0} / 1024)) KB, screen mapped $((mapped / 1024)) KB: $((total / 1024)) KB in all"

# The volume buttons: twice up, once down; the level follows, block by block.
printf '0 START up\n4 VOLUP down\n4.2 VOLUP up\n6 VOLUP down\n6.2 VOLUP up\n8 VOLDOWN down\n8.2 VOLDOWN up\n10 START down\n' >"$work/volume.pad"
handheld volume --pad "$work/volume.pad" -- --from 30
(cd "$run" && SDL_AUDIODRIVER=dummy ./musicdump 30 12 "$work/volume-desktop.raw")
line=$(python3 gp2x/check/media.py volume "$work/volume/sound.raw" "$work/volume-desktop.raw" 1024 62 70 78 70)
result $? "the volume buttons: $line"
echo "VOL+ twice, VOL- once: $line"
handed_over volume
result $? "START after the volume buttons: status $(status volume)"

# A codec left muted by the program before: raised before the first sound, put back before the menu.
handheld muted --mixer-pcm 0 -- --from 139
handed_over muted && [ "$(head -n 1 "$work/muted/mixer.txt" | cut -d' ' -f2-)" = "pcm 80 80" ] &&
  [ "$(tail -n 1 "$work/muted/mixer.txt" | cut -d' ' -f2-)" = "pcm 0 0" ] && grep -qx 'pcm_min 80' "$work/muted/sound.txt"
result $? "--mixer-pcm 0: status $(status muted), mixer.txt: $(tr '\n' ';' <"$work/muted/mixer.txt"), $(grep pcm_min "$work/muted/sound.txt")"
echo "--mixer-pcm 0: mixer.txt $(tr '\n' ';' <"$work/muted/mixer.txt") $(grep pcm_min "$work/muted/sound.txt")"

# The kinder handhelds: two framebuffer pages; /dev/mem refused, so the one page, and a message.
handheld two-pages --fb-pages 2 --no-mem -- --from 139
handed_over two-pages && [ "$(wc -l <"$work/two-pages/frames.txt")" -gt 30 ] &&
  grep -q "^GP2X: /dev/mem: .*two pages" "$work/two-pages/stderr.txt"
result $? "--fb-pages 2 --no-mem: status $(status two-pages), $(wc -l <"$work/two-pages/frames.txt") frames, said: $(head -c 200 "$work/two-pages/stderr.txt")"
handheld no-mem --frames --no-mem --pad "$work/start.pad" -- --from 20.5
line=$(python3 gp2x/check/media.py picture "$work/no-mem/frames.raw" "$work/at-20.5.rgb")
handed_over no-mem && [ "$(grep -c '^GP2X: /dev/mem: .*one page' "$work/no-mem/stderr.txt")" = 1 ]
result $? "--no-mem: status $(status no-mem), $line, said: $(head -c 200 "$work/no-mem/stderr.txt")"
echo "--no-mem, the one page: $line; \"$(head -n 1 "$work/no-mem/stderr.txt")\""

# Without a screen, a sound device or a pad; and started from another folder.
handheld no-fb --no-fb
[ "$(status no-fb)" = 2 ] && grep -q "^Couldn't set video mode: " "$work/no-fb/stderr.txt"
result $? "--no-fb: status $(status no-fb), said: $(head -c 200 "$work/no-fb/stderr.txt")"
echo "--no-fb: status 2, \"$(head -n 1 "$work/no-fb/stderr.txt")\""
handheld no-sound --no-sound -- --from 139
handed_over no-sound && grep -q '^no sound: ' "$work/no-sound/stderr.txt"
result $? "--no-sound: status $(status no-sound), said: $(head -c 200 "$work/no-sound/stderr.txt")"
echo "--no-sound: \"$(head -n 1 "$work/no-sound/stderr.txt")\", played to the end and handed over"
handheld no-pad --no-pad -- --from 139
handed_over no-pad
result $? "--no-pad: status $(status no-pad)"
handheld elsewhere --cwd / -- --from 139
handed_over elsewhere && [ "$(wc -l <"$work/elsewhere/frames.txt")" -gt 30 ]
result $? "started from / : status $(status elsewhere), $(wc -l <"$work/elsewhere/frames.txt") frames"

# SIGTERM while it plays ends the show as leaving does: the menu comes back.
bash scripts/gp2x_run.sh "$work/term" --game "$game" --timeout 120 >/dev/null 2>"$work/term.harness" &
harness=$!
for _ in $(seq 600); do
  [ -f "$work/term/frames.txt" ] && [ "$(wc -l <"$work/term/frames.txt")" -gt 30 ] && break
  sleep 0.1
done
for p in $(pgrep -f -- "-D $work/term/syscalls.txt"); do
  [ "$(cat "/proc/$p/comm" 2>/dev/null)" = qemu-arm ] && kill -TERM "$p"
done
wait "$harness"
handed_over term
result $? "SIGTERM while playing: status $(status term), menu: $(tr '\n' ' ' <"$work/term/menu.txt" 2>/dev/null)"
echo "SIGTERM while playing: status $(status term), handed over to the menu"

# No run made a call the firmware's kernel would have died in.
oopsed=$(grep -lx oops "$work"/*/status 2>/dev/null | tr '\n' ' ')
[ -z "$oopsed" ]
result $? "runs that oopsed the kernel: $oopsed"

# Every system call any run made is one that Linux 2.4 has.
name_of_call='s/^[0-9]\+ \([a-z_0-9]\+\)[(].*/\1/p' # "123 open(...) = 3" -> open
calls=$(cat "$work"/*/syscalls.txt | sed -n "$name_of_call" | sort | uniq -c | sort -rn)
absent=""
while read -r count name; do
  awk -v n="$name" '$2 == n && $3 == "yes" { found = 1 } END { exit !found }' gp2x/sys/syscalls-2.4.txt ||
    absent+="$name ($count) "
done <<<"$calls"
[ -n "$calls" ] && [ -z "$absent" ]
result $? "system calls Linux 2.4 does not have: $absent"
echo "system calls in the runs' logs, all in Linux 2.4: $(awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " }' <<<"$calls")"

# The emulated handheld's own checks.
out=$(bash gp2x/harness/test_harness.sh 2>&1)
result $? "the harness's own checks: $(tail -n 3 <<<"$out")"
echo "the harness's own checks: $(tail -n 1 <<<"$out")"

# The ARM920T cycle model against its hand-counted probe loops.
out=$(bash tools/armcycles/test_probes.sh 2>&1)
result $? "the cycle model's probes: $(grep '^FAIL' <<<"$out" | head -n 3)"
echo "the cycle model's probes: $(tail -n 1 <<<"$out")"

echo "GP2X checks took $(($(date +%s) - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

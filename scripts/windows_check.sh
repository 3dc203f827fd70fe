#!/usr/bin/env bash
# The Windows checks, under wine in a fresh prefix: every frame against the native
# build, the toolkit, font and effects suites, and the packed program itself.
#
#   bash scripts/windows_check.sh build-win/zorvane-<version>-win64.zip
#
# Called by `bash scripts/windows.sh --test` after the build; ends with "N passed, N failed".
# The tests that need a FIFO or /dev/zero are not built for Windows (tests/*/posix_*_test.cpp).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zorvane-$version-win64
run=$root/build/run
demo=$root/build-win/demo
start=$(date +%s)

passed=0
failed=0
result() { # ok? name
  if [ "$1" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $2"; fi
}

# A prefix of our own, made afresh: without WINEPREFIX wine would quietly make ~/.wine.
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEPREFIX=$root/build-win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
timeout 300 wine wineboot -i >/dev/null 2>&1
result $? "a fresh wine prefix in $WINEPREFIX"
echo "wine prefix made in $(($(date +%s) - start)) s ($(wine --version 2>/dev/null))"

win() { (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 wine "$@"); }

# Every frame of the show: the screen hashes must be the native ones, byte for byte.
native=$(cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./framehash --every)
cross=$(win "$demo/run/framehash.exe" --every 2>/dev/null)
[ -n "$native" ] && [ "$cross" = "$native" ]
result $? "framehash.exe --every differs from the native framehash in" \
  "$(diff <(echo "$native") <(echo "$cross") | grep -c '^>') of $(wc -l <<<"$native") lines"
echo "frames compared with the native build: $(wc -l <<<"$native") (every frame of the show)"

for suite in platform gfx font effects; do
  out=$(win "$demo/tests/$suite/${suite}_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r') || true
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' <<<"$out")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' <<<"$out")
  [ -n "$ok" ] || { echo "$out" | tail -n 20; bad=${bad:-1}; }
  [ -z "$bad" ] || echo "$out" | grep -E '^\[  FAILED  \]|Failure' | head -n 20
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
  echo "$suite tests under wine: ${ok:-0} passed, ${bad:-0} failed"
done

# The zip holds exactly the program, its assets, the licence and the note, in one folder.
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf "$name/%s\n" LICENSE README.txt data/fire_palette.txt gfx/bfont.bmp gfx/bob1.bmp \
  gfx/lfont.bmp gfx/zar.bmp gfx/zorvane.bmp quick5.ogg zorvane.exe | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "$expected" ]
result $? "the zip holds: $listed"
unpacked=$root/build-win/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
exe=$unpacked/$name/zorvane.exe
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$dlls" = "ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL WINMM.DLL " ]
result $? "zorvane.exe imports only Windows' own DLLs, not: $dlls"

# The packed program, started from another folder: it finds its assets beside itself.
from_root() { (cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 wine "$@"); }
out=$(from_root "$exe" --version 2>/dev/null)
[ "$out" = "zorvane $version" ]
result $? "--version printed '$out'"
from_root "$exe" --scale 0 >/dev/null 2>&1
status=$?
[ "$status" = 64 ]
result $? "a bad option ended with status $status, not 64"
missing=$root/build-win/missing
rm -rf "$missing"
cp -r "$unpacked/$name" "$missing"
rm "$missing/gfx/zorvane.bmp"
err=$(from_root "$missing/zorvane.exe" --mute 2>&1 >/dev/null | tr -d '\r')
status=$?
[ "$status" = 3 ] && grep -q '^Couldn'"'"'t load gfx/zorvane.bmp: ' <<<"$err"
result $? "without gfx/zorvane.bmp: status $status and '$err'"

# The music through SDL_mixer's Ogg decoder: SDL's disk audio driver writes what it would have played.
audio=$root/build-win/audio.raw
rm -f "$audio"
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:${audio//\//\\}" timeout 120 \
  wine "$exe" --from 136 >/dev/null 2>&1)
status=$?
# 22050 Hz stereo 16-bit. The disk driver writes a block every 150 ms from the moment the sound
# starts, silence too, while the program is still starting and drawing the frames before 136 s
# unseen: the recording's length, and its silence, follow the machine's speed (2.2 s of silence
# before the music on a quiet machine, 6.1 s on a busy one). The music itself does not: 4.8 s of
# sound on both, the track from 136 s to its end. Ask for 2 s of it, which the show's last 5 s give
# even with the sound's thread slowed to half speed.
heard=$(od -An -td2 -v -w2 "$audio" 2>/dev/null | awk '{ n++; if ($1 != 0) { loud++; if (!first) first = n } }
  END { printf "%d %d %.1f\n", n, loud, first ? (first - 1) / 44100 : n / 44100 }')
read -r samples loud before <<<"$heard"
[ "$status" = 0 ] && [ "$loud" -ge $((2 * 44100)) ]
result $? "the music from 136 s: status $status, $loud of $samples samples not silent," \
  "not the 2 s (88200) the music holds; $before s of silence before it"
echo "music under wine: $loud samples not silent from 136 s, of $samples written ($before s of silence before them)"

# The real window in Xvfb: 960x720 (x3) titled "ZORVANE", played from 136 s to the end, status 0.
# Its title is "SDL_app" until the program names it "ZORVANE"; while the frames before 136 s are
# drawn unseen wine holds back the progress titles, and hands them to the X server in one burst
# as the show starts, then "ZORVANE" again. A title read once, just after the window was seen,
# can fall in that burst; xprop -spy records every title in order, and the last is the one it
# had while it played.
shot=$root/build-win/window.png
titles=$root/build-win/window-titles.txt
# wine's desktop started without a display by the runs above would refuse the window: a new server.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
window=$(cd / && SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine "$1" --from 136 >"$3" 2>&1 & pid=$!
  alive() { kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; }
  # The window from the moment SDL makes it, by its class (wine names it after the program) and its
  # first or later name: the program has another window, unnamed at first, for the input method.
  id= end=$((SECONDS + 90))
  while [ -z "$id" ] && alive; do
    id=$(xwininfo -root -tree 2>/dev/null |
      awk "/ \"(SDL_app|ZORVANE[^\"]*)\": \(\"zorvane.exe\" \"zorvane.exe\"\)/ { print \$1; exit }")
    [ -n "$id" ] || sleep 0.1
  done
  : >"$4"
  if [ -n "$id" ]; then # (xwininfo -id "" would wait for a click)
    stdbuf -oL xprop -spy -id "$id" WM_NAME >"$4" 2>/dev/null & spy=$!
    # SDL sizes the window before the program names it: once named, its size is final.
    while ! grep -q "\"ZORVANE" "$4" && alive; do sleep 0.1; done
    size=$(xwininfo -id "$id" 2>/dev/null | awk "/Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print w \"x\" h }")
    # Playing once the burst has come: a picture of the show rather than of the seek.
    while [ "$(wc -l <"$4")" -lt 3 ] && alive; do sleep 0.1; done
    sleep 1
    kill -0 "$pid" 2>/dev/null &&
      ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$2" </dev/null
  fi
  wait "$pid"
  status=$?
  [ -z "$id" ] || { sleep 0.2; kill "$spy" 2>/dev/null; }
  title=$(sed -n "s/^WM_NAME([A-Z0-9_]*) = //p" "$4" | tail -n 1)
  echo "${size:-nowindow} ${title:-notitle} $status"' _ "$exe" "$shot" "$root/build-win/window.log" "$titles" 2>/dev/null)
[ "$window" = '960x720 "ZORVANE" 0' ]
result $? "the window from 136 s: size, last title and status '$window', not '960x720 \"ZORVANE\" 0'" \
  "(nowindow: no window of zorvane.exe within 90 s; its titles in $titles, wine's output in build-win/window.log)"
echo "window under wine: ${window:-none} (a screenshot in $shot)"

wineserver -k 2>/dev/null # this prefix's server, so nothing of ours outlives the stage
echo "Windows stage took $(($(date +%s) - start)) s under wine"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

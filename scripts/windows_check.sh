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

source scripts/lib.sh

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
  count_suite "$suite" "$out" "under wine"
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
# 22050 Hz stereo 16-bit: at least a second of it, mostly not silent.
heard=$(od -An -td2 -v -w2 "$audio" 2>/dev/null | awk '{ n++; if ($1 != 0) loud++ } END { print n + 0, loud + 0 }')
read -r samples loud <<<"$heard"
[ "$status" = 0 ] && [ "$samples" -ge 44100 ] && [ $((loud * 2)) -gt "$samples" ]
result $? "the music from 136 s: status $status, $samples samples, $loud of them not silent"
echo "music under wine: $samples samples from 136 s, $loud not silent"

# The real window in Xvfb: 960x720 (x3) titled "ZORVANE", played from 136 s to the end, status 0.
shot=$root/build-win/window.png
# wine's desktop started without a display by the runs above would refuse the window: a new server.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
window=$(cd / && SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine "$1" --from 136 >"$3" 2>&1 & pid=$!
  id=
  for i in $(seq 1 240); do
    id=$(xwininfo -root -tree 2>/dev/null | awk "/\"ZORVANE\"/ { print \$1; exit }")
    [ -n "$id" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.25
  done
  if [ -n "$id" ]; then # (xwininfo -id "" would wait for a click)
    size=$(xwininfo -id "$id" 2>/dev/null | awk "/Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print w \"x\" h }")
    title=$(xprop -id "$id" WM_NAME 2>/dev/null | sed -n "s/^WM_NAME([A-Z0-9_]*) = //p")
    sleep 1
    ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$2" </dev/null || true
  fi
  wait "$pid"
  echo "${size:-nowindow} ${title:-notitle} $?"' _ "$exe" "$shot" "$root/build-win/window.log" 2>/dev/null)
[ "$window" = '960x720 "ZORVANE" 0' ]
result $? "the window from 136 s: size, title and status '$window', not '960x720 \"ZORVANE\" 0'" \
  "(wine's output in build-win/window.log)"
echo "window under wine: ${window:-none} (a screenshot in $shot)"

wineserver -k 2>/dev/null # this prefix's server, so nothing of ours outlives the stage
echo "Windows stage took $(($(date +%s) - start)) s under wine"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

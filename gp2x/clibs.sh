#!/usr/bin/env bash
# Builds the handheld's C libraries with arm-none-eabi-gcc and newlib: the
# program's own system layer, libogg, Tremor (integer Vorbis), SDL 1.2 with
# the handheld's drivers, and SDL_mixer 1.2 decoding Ogg with Tremor.
#
#   bash gp2x/clibs.sh PREFIX SDL_SRC MIXER_SRC OGG_SRC TREMOR_SRC
#
# Called by scripts/clibs.sh (target gp2x) with Debian's unpacked sources.
# Headers go to PREFIX/include (SDL's under include/SDL with gp2x/sdl/SDL_config.h
# in place of SDL's own), libraries and the start-up object to PREFIX/lib,
# pkg-config files for sdl and SDL_mixer to PREFIX/lib/pkgconfig. No source
# file is changed in place: each library is compiled from an explicit list of
# its files, and the one mended file of the mixer is a copy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
abs() { (cd "$1" && pwd); }
mkdir -p "$1"
prefix=$(abs "$1") sdl=$(abs "$2") mixer=$(abs "$3") ogg=$(abs "$4") tremor=$(abs "$5")
obj=$prefix/obj
inc=$prefix/include
rm -rf "$obj" # what a failed run left
mkdir -p "$obj" "$inc/SDL" "$inc/ogg" "$inc/tremor" "$prefix/lib/pkgconfig"

cc=arm-none-eabi-gcc
ar=arm-none-eabi-ar
# ARMv4T in ARM state with soft float: what the GP2X's ARM920T runs.
arch=(-march=armv4t -marm -mfloat-abi=soft)
base=("${arch[@]}" -O2 -D_GNU_SOURCE -isystem "$here/sys/include")

# objects LIB FLAGS... -- FILES...: compiles FILES into $obj/LIB, two at a time.
# Third-party code is compiled as it is, without warnings; ours with WARN.
objects() {
  local lib=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$obj/$lib"
  local warn=${WARN:--w}
  printf '%s\n' "$@" | xargs -P 2 -I{} sh -c 'cd "$0" && exec "$@" -c "{}"' "$obj/$lib" \
    $cc "${base[@]}" $warn "${flags[@]}"
}

archive() {
  rm -f "$prefix/lib/lib$1.a"
  $ar rcs "$prefix/lib/lib$1.a" "$obj/$1"/*.o
}

compile() {
  objects "$@"
  archive "$1"
}

ours="-Wall -Wextra -Werror"

# The system layer: start-up, newlib's calls and POSIX on Linux 2.4's old call form.
WARN=$ours compile gp2xsys -I"$here/sys" -- "$here"/sys/{atomic,errno,newlib_calls,posix,signals}.c
# The start-up is one object linked first: main() may come from any library after it.
$cc "${base[@]}" -c "$here/sys/start.S" -o "$obj/start_s.o"
$cc "${base[@]}" $ours -c "$here/sys/start.c" -o "$obj/start_c.o"
arm-none-eabi-ld -r "$obj/start_s.o" "$obj/start_c.o" -o "$prefix/lib/gp2x_start.o"
# Linux builds link -ldl for dlopen; here dlopen is the system layer's (it always fails).
rm -f "$prefix/lib/libdl.a"
$ar rcs "$prefix/lib/libdl.a"

cp "$ogg"/include/ogg/{ogg.h,os_types.h} "$inc/ogg/"
cat >"$inc/ogg/config_types.h" <<'H'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
H
compile ogg -I"$inc" -- "$ogg"/src/{bitwise,framing}.c

# Tremor: integer decoding, its multiplies in ARM assembly (ARMv4's long
# multiplies). Its code reads values through pointers of other types: gcc 12's
# -O2 then decodes noise (every sample clipped), so aliasing stays off.
cp "$tremor"/{ivorbiscodec.h,ivorbisfile.h} "$inc/tremor/"
compile vorbisidec -I"$inc" -I"$tremor" -D_ARM_ASSEM_ -fno-strict-aliasing -- \
  "$tremor"/{block,codebook,floor0,floor1,info,mapping0,mdct,registry,res012,sharedbook,synthesis,vorbisfile,window}.c

cp "$sdl"/include/*.h "$inc/SDL/"
cp "$here/sdl/SDL_config.h" "$inc/SDL/SDL_config.h"
# newlib's C and C++ libraries are built with arm-none-eabi's short enums, and
# everything linked with them must be too; SDL asserts int-sized enums except
# on the Nintendo DS, whose toolchain has the same rule: the installed copy
# of its header exempts this target alike.
sed 's/^#ifndef __NDS__$/#if !defined(__NDS__) \&\& !(defined(__ARM_EABI__) \&\& !defined(__linux__))/' \
  "$sdl/include/SDL_stdinc.h" >"$inc/SDL/SDL_stdinc.h"
grep -q '__ARM_EABI__' "$inc/SDL/SDL_stdinc.h" ||
  { echo "SDL_stdinc.h no longer has the enum check this build exempts" >&2; exit 1; }
cp "$mixer/SDL_mixer.h" "$inc/SDL/"
s=$sdl/src
sdlinc=(-I"$inc/SDL" -I"$s" -I"$s/audio" -I"$s/video" -I"$s/events" -I"$s/timer" -I"$s/joystick")
objects SDL "${sdlinc[@]}" -- \
  "$s"/{SDL,SDL_error,SDL_fatal}.c \
  "$s"/audio/{SDL_audio,SDL_audiocvt,SDL_mixer,SDL_wave}.c \
  "$s"/cpuinfo/SDL_cpuinfo.c \
  "$s"/events/{SDL_active,SDL_events,SDL_expose,SDL_keyboard,SDL_mouse,SDL_quit,SDL_resize}.c \
  "$s"/file/SDL_rwops.c \
  "$s"/joystick/SDL_joystick.c \
  "$s"/loadso/dummy/SDL_sysloadso.c \
  "$s"/stdlib/*.c \
  "$s"/thread/SDL_thread.c "$s"/thread/generic/{SDL_syscond,SDL_sysmutex,SDL_syssem,SDL_systhread}.c \
  "$s"/timer/SDL_timer.c \
  "$s"/video/{SDL_blit,SDL_blit_0,SDL_blit_1,SDL_blit_A,SDL_blit_N,SDL_bmp,SDL_cursor,SDL_gamma,SDL_pixels,SDL_RLEaccel,SDL_stretch,SDL_surface,SDL_video,SDL_yuv,SDL_yuv_sw}.c \
  "$s"/video/dummy/{SDL_nullvideo,SDL_nullevents,SDL_nullmouse}.c
# The handheld's drivers take SDL's framebuffer, OSS and joystick slots; they see SDL's internal headers.
WARN=$ours objects SDL "${sdlinc[@]}" -- "$here"/sdl/{video,audio,joystick,timer}.c
archive SDL

# SDL_mixer 1.2.12 hands Tremor seconds where Tremor takes milliseconds (a
# jump to 30 s would land at 30 ms): the copy that is compiled is mended.
mkdir -p "$obj/mended"
sed 's/vorbis\.ov_time_seek( &music->vf, (ogg_int64_t)time );/vorbis.ov_time_seek( \&music->vf, (ogg_int64_t)(time * 1000.0) );/' \
  "$mixer/music_ogg.c" >"$obj/mended/music_ogg.c"
if ! grep -q 'time \* 1000.0' "$obj/mended/music_ogg.c"; then
  echo "SDL_mixer's music_ogg.c no longer has the seek that needed mending: look at OGG_jump_to_time" >&2
  exit 1
fi
compile SDL_mixer -I"$inc" -I"$inc/SDL" -I"$mixer" -DOGG_MUSIC -DOGG_USE_TREMOR -DWAV_MUSIC -- \
  "$mixer"/{mixer,music,effects_internal,effect_position,effect_stereoreverse,load_aiff,load_voc,load_ogg,dynamic_ogg,wavestream}.c \
  "$obj/mended/music_ogg.c"

# What CMake's pkg_check_modules looks for; the system layer comes last, after newlib's C library.
cat >"$prefix/lib/pkgconfig/sdl.pc" <<PC
prefix=$prefix
Name: sdl
Description: SDL 1.2 with the GP2X's drivers
Version: 1.2.15
Cflags: -I\${prefix}/include/SDL -D_GNU_SOURCE=1
Libs: -L\${prefix}/lib -lSDL
PC
cat >"$prefix/lib/pkgconfig/SDL_mixer.pc" <<PC
prefix=$prefix
Name: SDL_mixer
Description: SDL_mixer 1.2 playing Ogg Vorbis with Tremor
Version: 1.2.12
Requires: sdl
Cflags: -I\${prefix}/include/SDL
Libs: -L\${prefix}/lib -lSDL_mixer -lvorbisidec -logg
PC
rm -rf "$obj"

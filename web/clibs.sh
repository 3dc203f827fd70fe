#!/usr/bin/env bash
# Builds libogg, libvorbis, SDL 1.2 (with the page's own video, audio and timer
# drivers) and SDL_mixer 1.2 as static wasm libraries with emcc.
#
#   bash web/clibs.sh PREFIX SDL_SRC MIXER_SRC OGG_SRC VORBIS_SRC
#
# Called by scripts/clibs.sh (target wasm) with Debian's unpacked sources.
# Headers go to PREFIX/include (SDL's under include/SDL with web/sdl/SDL_config.h
# in place of SDL's own), libraries to PREFIX/lib. No source file is changed:
# each library is compiled from an explicit list of its files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 sdl=$2 mixer=$3 ogg=$4 vorbis=$5
export NODE_PATH=/usr/share/nodejs # emcc's optimizer needs Debian's acorn
obj=$prefix/obj
inc=$prefix/include
mkdir -p "$obj" "$inc/SDL" "$inc/ogg" "$inc/vorbis" "$prefix/lib"

cp "$sdl"/include/*.h "$inc/SDL/"
cp "$here/sdl/SDL_config.h" "$inc/SDL/SDL_config.h"
cp "$mixer/SDL_mixer.h" "$inc/SDL/"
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
cp "$vorbis"/include/vorbis/{codec.h,vorbisfile.h} "$inc/vorbis/"

# objects LIB FLAGS... -- FILES...: compiles FILES into $obj/LIB in two emcc
# runs side by side (emcc's start-up costs more than most of these files).
# Third-party code is compiled as it is, without warnings; ours (web/sdl/) with
# WARN set to -Wall -Wextra -Werror.
objects() {
  local lib=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  local warn=${WARN:--w} files=("$@") half=$((($# + 1) / 2))
  mkdir -p "$obj/$lib"
  (cd "$obj/$lib" && emcc -O2 $warn "${flags[@]}" -c "${files[@]:0:half}") &
  local first=$!
  if [ "$#" -gt "$half" ]; then
    (cd "$obj/$lib" && emcc -O2 $warn "${flags[@]}" -c "${files[@]:half}")
  fi
  wait "$first"
}

# archive LIB: PREFIX/lib/libLIB.a from every object compiled for LIB.
archive() {
  rm -f "$prefix/lib/lib$1.a"
  emar rcs "$prefix/lib/lib$1.a" "$obj/$1"/*.o
}

# compile LIB FLAGS... -- FILES...: third-party objects, then the library.
compile() {
  objects "$@"
  archive "$1"
}

compile ogg -I"$inc" -- "$ogg"/src/{bitwise,framing}.c

compile vorbis -I"$inc" -I"$vorbis/lib" -- "$vorbis"/lib/{mdct,smallft,block,envelope,window,lsp,lpc,analysis,synthesis,psy,info,floor1,floor0,res0,mapping0,registry,codebook,sharedbook,lookup,bitrate}.c
compile vorbisfile -I"$inc" -- "$vorbis"/lib/vorbisfile.c

s=$sdl/src
objects SDL -I"$inc/SDL" -I"$s" -I"$s/audio" -I"$s/video" -I"$s/events" -I"$s/timer" -I"$s/joystick" -- \
  "$s"/{SDL,SDL_error,SDL_fatal}.c \
  "$s"/audio/{SDL_audio,SDL_audiocvt,SDL_mixer,SDL_wave}.c \
  "$s"/cpuinfo/SDL_cpuinfo.c \
  "$s"/events/{SDL_active,SDL_events,SDL_expose,SDL_keyboard,SDL_mouse,SDL_quit,SDL_resize}.c \
  "$s"/file/SDL_rwops.c \
  "$s"/joystick/SDL_joystick.c "$s"/joystick/dummy/SDL_sysjoystick.c \
  "$s"/loadso/dummy/SDL_sysloadso.c \
  "$s"/stdlib/*.c \
  "$s"/thread/SDL_thread.c "$s"/thread/generic/{SDL_syscond,SDL_sysmutex,SDL_syssem,SDL_systhread}.c \
  "$s"/timer/SDL_timer.c \
  "$s"/video/{SDL_blit,SDL_blit_0,SDL_blit_1,SDL_blit_A,SDL_blit_N,SDL_bmp,SDL_cursor,SDL_gamma,SDL_pixels,SDL_RLEaccel,SDL_stretch,SDL_surface,SDL_video,SDL_yuv,SDL_yuv_sw}.c
# The page's drivers take the dummy slots; they see SDL's internal headers.
WARN="-Wall -Wextra -Werror" objects SDL -I"$inc/SDL" -I"$s" -I"$s/audio" -I"$s/video" -I"$s/events" -I"$s/timer" -- \
  "$here"/sdl/{video,audio,timer}.c
archive SDL

compile SDL_mixer -I"$inc" -I"$inc/SDL" -DOGG_MUSIC -DWAV_MUSIC -- \
  "$mixer"/{mixer,music,effects_internal,effect_position,effect_stereoreverse,load_aiff,load_voc,load_ogg,music_ogg,dynamic_ogg,wavestream}.c

rm -rf "$obj"

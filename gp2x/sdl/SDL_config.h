/* SDL 1.2's configuration for the GP2X: ARMv4T, little-endian, newlib, Linux 2.4, one thread.
 *
 * Installed over SDL's own SDL_config.h in the handheld's prefix. The video,
 * audio, joystick and timer drivers are the project's (video.c, audio.c,
 * joystick.c, timer.c here) and sit in the slots SDL already has for a
 * framebuffer, OSS sound and a Linux joystick, so no file of SDL's is
 * changed. SDL's own dummy video driver stays, for the tests that run
 * headless (SDL_VIDEODRIVER=dummy). No threads: Linux 2.4 on the handheld
 * has no futexes and no thread register; the sound is fed from the
 * program's own frames instead (audio.c).
 */
#ifndef _SDL_config_h
#define _SDL_config_h

#include "SDL_platform.h"

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#define SDL_HAS_64BIT_TYPE 1
#define SDL_BYTEORDER 1234

#define HAVE_LIBC 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_STDIO_H 1
#define STDC_HEADERS 1
#define HAVE_STDLIB_H 1
#define HAVE_STDARG_H 1
#define HAVE_MALLOC_H 1
#define HAVE_MEMORY_H 1
#define HAVE_STRING_H 1
#define HAVE_STRINGS_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1
#define HAVE_CTYPE_H 1
#define HAVE_MATH_H 1
#define HAVE_MALLOC 1
#define HAVE_CALLOC 1
#define HAVE_REALLOC 1
#define HAVE_FREE 1
#define HAVE_GETENV 1
#define HAVE_PUTENV 1
#define HAVE_UNSETENV 1
#define HAVE_QSORT 1
#define HAVE_ABS 1
#define HAVE_MEMSET 1
#define HAVE_MEMCPY 1
#define HAVE_MEMMOVE 1
#define HAVE_MEMCMP 1
#define HAVE_STRLEN 1
#define HAVE_STRDUP 1
#define HAVE_STRCHR 1
#define HAVE_STRRCHR 1
#define HAVE_STRSTR 1
#define HAVE_STRTOL 1
#define HAVE_STRTOUL 1
#define HAVE_STRTOLL 1
#define HAVE_STRTOULL 1
#define HAVE_STRTOD 1
#define HAVE_ATOI 1
#define HAVE_ATOF 1
#define HAVE_STRCMP 1
#define HAVE_STRNCMP 1
#define HAVE_STRCASECMP 1
#define HAVE_STRNCASECMP 1
#define HAVE_SSCANF 1
#define HAVE_SNPRINTF 1
#define HAVE_VSNPRINTF 1

#define SDL_CDROM_DISABLED 1
#define SDL_LOADSO_DISABLED 1
#define SDL_THREADS_DISABLED 1

#define HAVE_SIGNAL_H 1  /* SIGINT and SIGTERM become SDL_QUIT, as on the desktop */
#define HAVE_SIGACTION 1
#define HAVE_SETENV 1

#define SDL_VIDEO_DRIVER_FBCON 1 /* slot of gp2x/sdl/video.c: the framebuffer */
#define SDL_VIDEO_DRIVER_DUMMY 1 /* SDL's own, for headless tests */
#define SDL_AUDIO_DRIVER_OSS 1   /* slot of gp2x/sdl/audio.c: /dev/dsp */
#define SDL_JOYSTICK_LINUX 1     /* gp2x/sdl/joystick.c: the pad on /dev/GPIO */
/* The system timer is gp2x/sdl/timer.c: gettimeofday, no timer thread. */

#endif /* _SDL_config_h */

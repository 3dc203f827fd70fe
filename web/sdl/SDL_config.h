/* SDL 1.2's configuration for the browser build: wasm32, little-endian, one thread.
 *
 * Installed over SDL's own SDL_config.h in the wasm prefix. The video, audio
 * and timer drivers are the project's (video.c, audio.c, timer.c here) and sit in the dummy
 * slots SDL already has, so no file of SDL's is changed. The timer and
 * joystick subsystems stay enabled (with no timers and no joysticks) because
 * SDL_Init fails on a flag whose subsystem is compiled out.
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

#define SDL_AUDIO_DRIVER_DUMMY 1 /* slot of web/sdl/audio.c */
#define SDL_VIDEO_DRIVER_DUMMY 1 /* slot of web/sdl/video.c */
#define SDL_JOYSTICK_DUMMY 1     /* no pad: joystick 0 simply fails to open */
/* The system timer is web/sdl/timer.c: ticks from the page's clock, no timer thread. */

#endif /* _SDL_config_h */

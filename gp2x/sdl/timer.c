/* SDL 1.2's system timer for the GP2X: ticks from gettimeofday, waits that keep the sound fed.
 *
 * Linux 2.4 has no monotonic clock (clock_gettime came later), so the ticks
 * are the wall clock's, counted from SDL_Init. SDL_Delay sleeps in short
 * slices and feeds the sound device between them (audio.c has no thread).
 * There is no timer thread: SDL_SetTimer and SDL_AddTimer say so.
 */
#include "SDL_config.h"

#include <sys/time.h>
#include <time.h>

#include "SDL_timer.h"
#include "SDL_timer_c.h"
#include "gp2x_sdl.h"

int nanosleep(const struct timespec *want, struct timespec *left); /* newlib declares it only with POSIX timers */

enum { kSliceMs = 5 }; /* the longest sleep without feeding the sound: well under a block */

static struct timeval start; /* at SDL_Init */

void SDL_StartTicks(void) { gettimeofday(&start, NULL); }

Uint32 SDL_GetTicks(void)
{
	struct timeval now;
	gettimeofday(&now, NULL);
	return (Uint32)((now.tv_sec - start.tv_sec) * 1000 + (now.tv_usec - start.tv_usec) / 1000);
}

void SDL_Delay(Uint32 ms)
{
	const Uint32 begin = SDL_GetTicks();
	for (;;) {
		Uint32 done, slice;
		struct timespec t;
		gp2x_audio_pump();
		done = SDL_GetTicks() - begin;
		if (done >= ms) return;
		slice = ms - done < kSliceMs ? ms - done : kSliceMs;
		t.tv_sec = 0;
		t.tv_nsec = (long)slice * 1000000L;
		nanosleep(&t, NULL);
	}
}

int SDL_SYS_TimerInit(void) { return 0; }

void SDL_SYS_TimerQuit(void) {}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers are not available on the GP2X build");
	return -1;
}

void SDL_SYS_StopTimer(void) {}

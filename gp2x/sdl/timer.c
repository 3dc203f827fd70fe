/* SDL 1.2's system timer for the GP2X: ticks from gettimeofday, waits that keep the sound fed.
 *
 * Linux 2.4 has no monotonic clock (clock_gettime came later), so the ticks
 * are the wall clock's, counted from SDL_Init. SDL_Delay feeds the sound
 * device as it waits (audio.c has no thread). The kernel counts sleeps in
 * whole 10 ms ticks and adds one, so a 1 ms nanosleep lasts 10-20 ms: that
 * would turn a frame's few milliseconds of waiting into a lost frame. Waits
 * shorter than two ticks therefore yield the processor and watch the clock;
 * longer ones sleep a tick at a time until less than two are left. Waiting,
 * it also switches a page that waits for the vertical blank (video.c).
 * There is no timer thread: SDL_SetTimer and SDL_AddTimer say so.
 */
#include "SDL_config.h"

#include <sys/time.h>
#include <time.h>

#include "SDL_timer.h"
#include "SDL_timer_c.h"
#include "gp2x_sdl.h"

int nanosleep(const struct timespec *want, struct timespec *left); /* newlib declares it only with POSIX timers */
int sched_yield(void);                                             /* and this only with POSIX threads */

enum {
	kSliceMs = 5, /* the longest a wait goes without feeding the sound: well under a block */
	kMixMs = 7,   /* the longest a block of music takes to mix: 1.36 M cycles at 200 MHz */
	kTickMs = 10  /* the handheld's kernel runs at HZ=100 */
};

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
	Uint32 pumped = begin;
	gp2x_audio_pump();
	for (;;) {
		const Uint32 now = SDL_GetTicks();
		const Uint32 done = now - begin;
		if (done >= ms) return;
		if (now - pumped >= kSliceMs) {
			/* A block mixed late in the wait would start the next frame
			 * late: with less than a block's mixing left, the device is fed
			 * only if it runs dry, and the block waits for the next wait. */
			if (ms - done >= kMixMs)
				gp2x_audio_pump();
			else
				gp2x_audio_keep_fed();
			pumped = now;
		}
		if (ms - done >= 2 * kTickMs) {
			/* Asking for one tick sleeps one to two: never past the end. */
			struct timespec t;
			t.tv_sec = 0;
			t.tv_nsec = kTickMs * 1000000L;
			nanosleep(&t, NULL);
		} else if (gp2x_video_pump()) {
			/* While a page waits for its blank the pin is watched without
			 * a pause: a yield may give a whole time slice away, and the
			 * blank lasts well under a millisecond. The clock is read
			 * between stretches of watching, not at every look. */
			int looks;
			for (looks = 0; looks < 256 && gp2x_video_pump(); ++looks) {}
		} else {
			sched_yield();
		}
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

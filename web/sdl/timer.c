/* SDL 1.2's system timer for the browser: ticks from the page's monotonic clock.
 *
 * The page cannot block, so SDL_Delay returns at once (the page's frame loop
 * does the waiting), and there is no timer thread: SDL_SetTimer and
 * SDL_AddTimer report that they are unsupported.
 */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_timer.h"
#include "SDL_timer_c.h"

static double startMs; /* emscripten_get_now() at SDL_Init */

void SDL_StartTicks(void) { startMs = emscripten_get_now(); }

Uint32 SDL_GetTicks(void) { return (Uint32)(Uint64)(emscripten_get_now() - startMs); }

void SDL_Delay(Uint32 ms) { (void)ms; }

int SDL_SYS_TimerInit(void) { return 0; }

void SDL_SYS_TimerQuit(void) {}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers are not available in the browser");
	return -1;
}

void SDL_SYS_StopTimer(void) {}

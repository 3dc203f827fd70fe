/* Preloaded into the demo by the end-to-end tests: watches SDL_Flip from outside the program.
 *
 *   FLIP_LOG=FILE        one line per flip: the monotonic time in microseconds, then the
 *                        microseconds from the program's last wake from SDL_Delay to the
 *                        flip's end (what the frame cost to draw and show), or -1 before
 *                        its first SDL_Delay
 *   FLIP_SHOT=FILE.bmp   the screen as flipped at flip number FLIP_SHOT_AT (from 1)
 *   FLIP_LATEST=FILE.bmp the screen of every flip, saved before the flip is logged (a still
 *                        picture's flips come from the player's keys: the log says one landed)
 *   FLIP_KEYS=S,S,...    key presses (SDL key symbols) queued after flip FLIP_KEYS_AFTER (from 1)
 *   FLIP_QUIT_AFTER=N    after flip N, an SDL_QUIT event, as closing the window would
 *   FLIP_QUIT_AFTER_MS=T the same once T ms have passed since the first flip, however slow the start-up
 *   FLIP_HANG_AFTER=N    flip N never returns, as a display driver that hangs
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long nowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void askToQuit(void) {
    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

static void pressKeys(const char* list) {
    for (char* end; *list; list = *end ? end + 1 : end) {
        SDL_Event press;
        SDL_memset(&press, 0, sizeof press);
        press.type = SDL_KEYDOWN;
        press.key.state = SDL_PRESSED;
        press.key.keysym.sym = (SDLKey)strtol(list, &end, 10);
        if (end == list) return;
        SDL_PushEvent(&press);
    }
}

static long envNumber(const char* name) {
    const char* v = getenv(name);
    return v ? strtol(v, NULL, 10) : 0;
}

static long long wokeUs = -1; /* when SDL_Delay last returned */

void SDL_Delay(Uint32 ms) {
    static void (*realDelay)(Uint32);
    if (!realDelay) realDelay = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    realDelay(ms);
    wokeUs = nowUs();
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*realFlip)(SDL_Surface*);
    static FILE* log;
    static long flips;
    static long long firstUs;
    if (!realFlip) {
        realFlip = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        if (getenv("FLIP_LOG")) log = fopen(getenv("FLIP_LOG"), "w");
    }
    const long long us = nowUs();
    if (++flips == 1) firstUs = us;
    if (getenv("FLIP_LATEST")) SDL_SaveBMP(screen, getenv("FLIP_LATEST"));
    if (getenv("FLIP_SHOT") && flips == envNumber("FLIP_SHOT_AT")) SDL_SaveBMP(screen, getenv("FLIP_SHOT"));
    if (getenv("FLIP_KEYS") && flips == envNumber("FLIP_KEYS_AFTER")) pressKeys(getenv("FLIP_KEYS"));
    if (flips == envNumber("FLIP_QUIT_AFTER")) askToQuit();
    const long afterMs = envNumber("FLIP_QUIT_AFTER_MS");
    if (afterMs > 0 && us - firstUs >= afterMs * 1000LL) askToQuit(); /* every frame until it leaves */
    const int result = realFlip(screen);
    if (log) {
        fprintf(log, "%lld %lld\n", us, wokeUs < 0 ? -1 : nowUs() - wokeUs);
        fflush(log);
    }
    if (flips == envNumber("FLIP_HANG_AFTER"))
        for (;;) pause(); /* logged, then never returns: signal handlers still run, the frame never ends */
    return result;
}

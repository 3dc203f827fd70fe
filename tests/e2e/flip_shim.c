/* Preloaded into the demo by the end-to-end tests: watches SDL_Flip from outside the program.
 *
 *   FLIP_LOG=FILE        one line per flip: the monotonic time in microseconds
 *   FLIP_SHOT=FILE.bmp   the screen as flipped at flip number FLIP_SHOT_AT (from 1)
 *   FLIP_QUIT_AFTER=N    after flip N, an SDL_QUIT event, as closing the window would
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long envNumber(const char* name) {
    const char* v = getenv(name);
    return v ? strtol(v, NULL, 10) : 0;
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*realFlip)(SDL_Surface*);
    static FILE* log;
    static long flips;
    if (!realFlip) {
        realFlip = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        if (getenv("FLIP_LOG")) log = fopen(getenv("FLIP_LOG"), "w");
    }
    ++flips;
    if (log) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        fprintf(log, "%lld\n", (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
        fflush(log);
    }
    if (getenv("FLIP_SHOT") && flips == envNumber("FLIP_SHOT_AT")) SDL_SaveBMP(screen, getenv("FLIP_SHOT"));
    if (flips == envNumber("FLIP_QUIT_AFTER")) {
        SDL_Event quit;
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return realFlip(screen);
}

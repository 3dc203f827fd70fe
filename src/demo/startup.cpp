// Start-up: SDL, screen, fonts and images, the effects, the music. Shutdown and hand-over.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "gfx.h"

static void failLoad(const char* path, const char* reason) {
    std::fprintf(stderr, "Couldn't load %s: %s\n", path, reason);
    std::exit(3);
}

static SDL_Surface* loadImageOrExit(const char* path) {
    SDL_Surface* image = gfxLoadImage(path);
    if (!image) failLoad(path, SDL_GetError());
    return image;
}

// Optional, like the palette: anything but a regular file counts as missing
// (a FIFO would block in open()). The mixer takes the stream, as it would
// from a name ending in .ogg.
static Mix_Music* loadMusic(const char* path) {
    SDL_RWops* in = gfxOpenFile(path);
    return in ? Mix_LoadMUSType_RW(in, MUS_OGG, 1) : nullptr; // 1: the mixer closes it
}

static Font* loadFontOrExit(const char* path) {
    SDL_Surface* image = loadImageOrExit(path);
    Font* font = fontLoad(image);
    if (!font) {
        SDL_FreeSurface(image);
        failLoad(path, "not a usable font image (empty, or out of memory)");
    }
    return font;
}

// SDL's stand-ins for a display (offscreen, dummy) are taken when nothing real
// opens; they show the show to nobody, so they count only when asked for by name.
static bool onRealDisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true; // the user's choice is not second-guessed
    char driver[32];
    if (!SDL_VideoDriverName(driver, sizeof driver)) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Sound is optional: a sound system that cannot start is said once, and the
// show plays on silently. Missing music is not worth a word.
static void startMusic() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) < 0) {
        std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
        return;
    }
    demo.music = loadMusic("quick5.ogg");
    Mix_VolumeMusic(demo.musicVolume);
    Mix_PlayMusic(demo.music, 1);
}

void demoStartup(bool withAudio, bool onScreen) {
    // Audio is started on its own, later: a sound system that fails must not stop the show.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::atexit(SDL_Quit);
    if (onScreen && !onRealDisplay()) {
        std::fprintf(stderr, "Couldn't set video mode: no display\n");
        std::exit(2);
    }
    demo.screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (!demo.screen) {
        std::fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        std::exit(2);
    }
    // SDL 1.2 handed over a black screen; its compatibility layer over SDL2 may not.
    gfxFill(demo.screen, 0, 0, 0);
    SDL_JoystickOpen(0); // opening it is what makes the pad's buttons arrive as events
    SDL_ShowCursor(0);

    demo.smallFont = loadFontOrExit("gfx/lfont.bmp");
    demo.bigFont = loadFontOrExit("gfx/bfont.bmp");
    fontPutCentered(demo.screen, demo.bigFont, 100, "Loading"); // shown only if the display needs no flip
    demo.logoImage = loadImageOrExit("gfx/zorvane.bmp");
    demo.zarImage = gfxLoadImageKeyed("gfx/zar.bmp", 0, 255, 0);
    if (!demo.zarImage) failLoad("gfx/zar.bmp", SDL_GetError());

    plasma.initPalette(demo.screen->format);
    plasma.initTable();
    if (!bobs.init(demo.screen)) failLoad("gfx/bob1.bmp", SDL_GetError());
    fire.loadPalette(demo.screen);
    fire.setPreset(2);

    demo.scrollPos = 360;
    demo.musicVolume = 62;
    demo.logoMotion = 1;

    if (withAudio) startMusic();
    demo.quit = 0;
}

void demoShutdown() {
    Mix_HaltMusic();
    Mix_CloseAudio();
    fontFree(demo.smallFont);
    fontFree(demo.bigFont);
    demo.smallFont = nullptr;
    demo.bigFont = nullptr;
}

int demoHandOver() {
    // Hand the handheld back to its menu. Elsewhere the call fails and we end with 0.
    if (chdir("/usr/gp2x") != 0) {
        // no menu folder: execl below fails the same way
    }
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
    return 0;
}

int demoRun() {
    demoStartup(true);
    while (!demo.quit) demoFrame(true);
    demoShutdown();
    return demoHandOver();
}

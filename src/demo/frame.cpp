// One frame of the loop: input, tick, clear, timeline, end test, flip.
#include "demo.h"
#include "gfx.h"

// Pad buttons of joystick 0 as the handheld's SDL reports them.
constexpr Uint8 kButtonQuit = 8;
constexpr Uint8 kButtonVolumeUp = 16;
constexpr Uint8 kButtonVolumeDown = 17;
constexpr int kVolumeStep = 8;

static void changeVolume(int delta) {
    demo.musicVolume += delta; // not bounded: the mixer caps at 128 and ignores negatives
    Mix_VolumeMusic(demo.musicVolume);
}

// Desktop keys stand in for the three buttons.
static void handleKey(SDLKey key) {
    switch (key) {
    case SDLK_ESCAPE: demo.quit = 1; break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: changeVolume(kVolumeStep); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: changeVolume(-kVolumeStep); break;
    default: break;
    }
}

void demoHandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: demo.quit = 1; break;
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.button == kButtonVolumeUp) changeVolume(kVolumeStep);
        else if (event.jbutton.button == kButtonVolumeDown) changeVolume(-kVolumeStep);
        else if (event.jbutton.button == kButtonQuit) demo.quit = 1;
        break;
    case SDL_KEYDOWN: handleKey(event.key.keysym.sym); break;
    default: break;
    }
}

void demoPollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) demoHandleEvent(event); // quit does not stop the draining
}

void demoFrame(bool realTime) {
    demoPollEvents();
    demo.tick = static_cast<Sint32>(gfxTicks() / 500);
    gfxFill(demo.screen, 0, 0, 0);
    drawTimeline();
    if (demo.tick >= kEndTick) demo.quit = 1; // that frame is still drawn and flipped
    SDL_Flip(demo.screen);
    if (realTime) SDL_Delay(1);
}

// One frame of the loop: input, tick, clear, timeline, end test, flip.
#include "demo.h"
#include "gfx.h"
#include "timeline.h"

// Pad buttons of joystick 0 as the handheld's SDL reports them.
constexpr Uint8 kButtonQuit = 8;
constexpr Uint8 kButtonVolumeUp = 16;
constexpr Uint8 kButtonVolumeDown = 17;
constexpr int kVolumeStep = 8;

static void changeVolume(int delta) {
    // Kept within the mixer's range, so the opposite key acts at the first press.
    const int level = demo.musicVolume + delta;
    demo.musicVolume = level < 0 ? 0 : level > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : level;
    Mix_VolumeMusic(demo.musicVolume);
}

// Desktop keys stand in for the two volume buttons.
static int volumeStepOfKey(SDLKey key) {
    switch (key) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return kVolumeStep;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return -kVolumeStep;
    default: return 0;
    }
}

int demoVolumeStepOf(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) return volumeStepOfKey(event.key.keysym.sym);
    if (event.type != SDL_JOYBUTTONDOWN) return 0;
    if (event.jbutton.button == kButtonVolumeUp) return kVolumeStep;
    if (event.jbutton.button == kButtonVolumeDown) return -kVolumeStep;
    return 0;
}

static DemoEventHook eventHook = nullptr; // global: set by a player around the demo, or none

void demoSetEventHook(DemoEventHook hook) { eventHook = hook; }

void demoHandleEvent(const SDL_Event& event) {
    if (eventHook) eventHook(event); // sees every event first; the demo's own meaning is unchanged
    if (const int step = demoVolumeStepOf(event)) {
        changeVolume(step);
        return;
    }
    switch (event.type) {
    case SDL_QUIT: demo.quit = 1; break;
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.button == kButtonQuit) demo.quit = 1;
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) demo.quit = 1; // stands in for button 8
        break;
    default: break;
    }
}

void demoPollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) demoHandleEvent(event); // quit does not stop the draining
}

void demoDrawFrame() {
    demo.tick = static_cast<Sint32>(gfxTicks() / 500);
    // The fire and the bob trails come first and set every pixel (the bob
    // scene fills the black itself on a frame without trails): black under
    // them would be a whole screen of stores that never shows.
    const bool fireCovers = kFireScene.contains(demo.tick) && fire.target == demo.screen && fire.coversTarget();
    const bool bobsCover = kBobScene.contains(demo.tick) && bobs.screen == demo.screen && demo.screen &&
                           demo.screen->w <= BobTrails::kWidth && demo.screen->h <= BobTrails::kHeight;
    if (!fireCovers && !bobsCover) gfxFill(demo.screen, 0, 0, 0);
    drawTimeline();
    if (demo.tick >= kEndTick) demo.quit = 1; // that frame is still drawn and flipped
}

void demoFrame(bool realTime) {
    demoPollEvents();
    demoDrawFrame();
    SDL_Flip(demo.screen);
    if (realTime) SDL_Delay(1);
}

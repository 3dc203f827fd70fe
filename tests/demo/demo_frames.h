// demo_frames: the real demo's frames at chosen virtual times, and screens to compare them with.
//
// DemoFrames starts the demo once per process (no audio device), puts the
// driver and the effects back to their start-up state before each test and
// installs a virtual clock. frameAt(ms) runs one frame of the shared frame
// function at that time. expectFrame() runs a frame and compares the screen
// with a scratch surface on which the test draws what the frame must show; it
// hands the test copies of the fire and the bob trails taken just before the
// frame, aimed at the scratch surface, and reseeds rand() the same way for
// both, so effect output that depends on rand() or on earlier frames matches.
#ifndef DEMO_FRAMES_H
#define DEMO_FRAMES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "demo.h"
#include "gfx.h"
#include "test_support.h"
#include "timeline.h"

inline Uint32 virtualMs = 0; // the time the demo sees
inline Uint32 virtualClock() { return virtualMs; }

// Pristine copies of the effects as start-up left them (the heat field and
// age buffer are big: kept on the heap).
inline std::unique_ptr<FireEffect> startupFire;
inline std::unique_ptr<BobTrails> startupBobs;

inline void startDemoOnce() {
    if (startupFire) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    demoStartup(false);
    startupFire = std::make_unique<FireEffect>(fire);
    startupBobs = std::make_unique<BobTrails>(bobs);
}

// The driver's fields as start-up leaves them (handles untouched).
inline void resetDemoState() {
    demo.quit = 0;
    demo.logoBounce = kBounceFirstFall;
    demo.logoMotion = kLogoFalling;
    demo.scrollPos = 360;
    demo.logoY = 0;
    demo.musicVolume = 62;
    demo.longScrollStamp = 0;
    demo.stepStamp = 0;
    demo.tick = 0;
    fire = *startupFire;
    bobs = *startupBobs;
}

inline void frameAt(Uint32 ms) {
    virtualMs = ms;
    demoFrame(false);
}

// A copy of the screen's format and size, black.
inline SurfacePtr blackLikeScreen() {
    SDL_Surface* s = demo.screen;
    SurfacePtr copy(SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, s->format->BitsPerPixel,
                                         s->format->Rmask, s->format->Gmask, s->format->Bmask,
                                         s->format->Amask));
    SDL_FillRect(copy.get(), nullptr, 0);
    return copy;
}

// Pixels that differ between two surfaces of the same size and format, with the first one.
struct ScreenDiff {
    int count = 0;
    int firstX = -1, firstY = -1;
};
inline ScreenDiff diffSurfaces(SDL_Surface* a, SDL_Surface* b, SDL_Rect area = {0, 0, 320, 240}) {
    ScreenDiff d;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (gfxGetPixel(a, x, y) != gfxGetPixel(b, x, y) && d.count++ == 0) {
                d.firstX = x;
                d.firstY = y;
            }
    return d;
}

inline ::testing::AssertionResult sameScreen(SDL_Surface* actual, SDL_Surface* expected) {
    const ScreenDiff d = diffSurfaces(actual, expected);
    if (d.count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << d.count << " pixels differ, the first at (" << d.firstX << ", " << d.firstY
           << "): frame " << gfxGetPixel(actual, d.firstX, d.firstY) << ", expected "
           << gfxGetPixel(expected, d.firstX, d.firstY);
}

inline bool allBlack(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (gfxGetPixel(s, x, y) != 0) return false;
    return true;
}

// What a frame must show, drawn onto `to` with the effect copies aimed at it.
struct Expected {
    SDL_Surface* to;
    FireEffect& fire;
    BobTrails& bobs;
    void small(int x, int y, const char* text) const { fontPutString(to, demo.smallFont, x, y, text); }
    void big(int x, int y, const char* text) const { fontPutString(to, demo.bigFont, x, y, text); }
    void smallCentred(int y, const char* text) const { fontPutCentered(to, demo.smallFont, y, text); }
    void bigCentred(int y, const char* text) const { fontPutCentered(to, demo.bigFont, y, text); }
    void quarter(int x0, int y0) const { plasma.draw(to, x0, y0); }
    void logo(int y) const { gfxBlitAt(demo.logoImage, to, 60, y); }
    void zar(int x, int y) const { gfxBlitAt(demo.zarImage, to, x, y); }
};

// Runs the frame at `ms` and compares it with what `draw` puts on a black scratch screen.
inline ::testing::AssertionResult expectFrame(Uint32 ms,
                                              const std::function<void(const Expected&)>& draw) {
    auto fireCopy = std::make_unique<FireEffect>(fire);
    auto bobsCopy = std::make_unique<BobTrails>(bobs);
    const unsigned seed = ms * 2654435761u;
    std::srand(seed);
    frameAt(ms);
    SurfacePtr expected = blackLikeScreen();
    fireCopy->target = expected.get();
    bobsCopy->screen = expected.get();
    std::srand(seed);
    draw(Expected{expected.get(), *fireCopy, *bobsCopy});
    return sameScreen(demo.screen, expected.get()) << " at " << ms << " ms (tick " << demo.tick << ")";
}

class DemoFrames : public ::testing::Test {
protected:
    void SetUp() override {
        startDemoOnce();
        resetDemoState();
        virtualMs = 0;
        gfxSetClockSource(virtualClock);
    }
    void TearDown() override { gfxSetClockSource(nullptr); }
};

#endif

// The driver's global state, the effect objects, and the 55 ms step timer.
#include "demo.h"

#include "gfx.h"

#include <algorithm>
#include <cstdlib>

// Defined in one file so that they are constructed in this order before main.
DemoState demo;
BobTrails bobs;
FireEffect fire;
PlasmaEffect plasma;

constexpr Sint32 kStepMs = 55; // text and logo move at most once per step
constexpr unsigned kStartSeed = 1; // rand()'s sequence in a program that never calls srand (C standard)

bool stepDue(Uint32& stamp) {
    const Uint32 now = gfxTicks();
    if (static_cast<Sint32>(now - stamp) > kStepMs - 1) {
        stamp = now;
        return true;
    }
    return false;
}

void demoResetShow() {
    demo.quit = 0;
    demo.logoBounce = 0;
    demo.logoMotion = 1;
    demo.scrollPos = 360;
    demo.logoY = 0;
    demo.longScrollStamp = 0;
    demo.stepStamp = 0;
    std::fill(std::begin(fire.heat), std::end(fire.heat), 0);
    fire.setPreset(2);
    std::fill(std::begin(bobs.age), std::end(bobs.age), 255); // cold, as the trails start
    bobs.pathIndex = 0;
    std::srand(kStartSeed); // the fire's seed row draws the first round's numbers again
}

// The driver's global state, the effect objects, and the 55 ms step timer.
#include "demo.h"

#include "gfx.h"

// Defined in one file so that they are constructed in this order before main.
DemoState demo;
BobTrails bobs;
FireEffect fire;
PlasmaEffect plasma;

constexpr Sint32 kStepMs = 55; // text and logo move at most once per step

bool stepDue(Uint32& stamp) {
    const Uint32 now = gfxTicks();
    if (static_cast<Sint32>(now - stamp) > kStepMs - 1) {
        stamp = now;
        return true;
    }
    return false;
}

// The millisecond clock seam: SDL_GetTicks in a real run, a virtual clock elsewhere.
#include "gfx.h"

static GfxClockSource clockSource = nullptr; // global: null means the real clock

Uint32 gfxTicks() { return clockSource ? clockSource() : SDL_GetTicks(); }

void gfxSetClockSource(GfxClockSource src) { clockSource = src; }

// plasma: a 160x120 block whose colours cycle through a 256-entry palette, one step every 10 ms.
//
// Calling order: initPalette(screen->format) and initTable() once, then
// draw(target, x0, y0) for each block shown. The pattern (phase) never
// changes; the clock (gfxTicks) rotates the palette.
#ifndef PLASMA_H
#define PLASMA_H

#include <SDL.h>

class PlasmaEffect {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120; // column stride of phase

    void initPalette(const SDL_PixelFormat* format);
    void initTable();
    // Top-left corner at (x0, y0); a block reaching past the target is cut to
    // the part inside it, and a null target draws nothing.
    void draw(SDL_Surface* target, int x0, int y0);

    Sint32 phase[kWidth * kHeight]; // cell (x, y) is phase[x * kHeight + y], 0..255
    Uint32 palette[256];            // black through orange, in the screen's format
};

#endif

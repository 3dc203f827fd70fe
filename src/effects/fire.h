// fire: a rising fire over the whole target, from a column-major heat field and a 256-entry palette.
//
// Calling order: construct (the driver's global is built before main),
// loadPalette(target) once, setPreset(n) any time, then step() once a frame.
// step() seeds the bottom row with rand(), spreads the heat upward in place
// and draws every cell through the palette with raw pixel writes. The target
// must be at least 1x1 and at most 320x240; it is not locked or flipped.
#ifndef FIRE_H
#define FIRE_H

#include <SDL.h>

class FireEffect {
public:
    static constexpr int kWidth = 320;  // the heat field's size, whatever the target's
    static constexpr int kHeight = 240; // also the column stride of heat

    FireEffect();
    ~FireEffect() {}

    // Stores the target, then reads data/fire_palette.txt (one 16-bit pixel value a line).
    void loadPalette(SDL_Surface* target);
    // Presets 0..10 pick the cooling pair; any other number changes nothing.
    void setPreset(int preset);
    void step();

    SDL_Surface* target = nullptr; // not owned
    Sint32 multiplier;
    Sint32 divisor;
    Sint32 palette[256] = {};      // pixel values, already in the target's format
    Sint32 heat[kWidth * kHeight]; // cell (x, y) is heat[x * kHeight + y]
};

#endif

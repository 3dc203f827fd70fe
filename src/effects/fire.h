// fire: a rising fire over the whole target, from a column-major heat field and a 256-entry palette.
//
// Calling order: construct (the driver's global is built before main),
// loadPalette(target) once, setPreset(n) any time, then step() once a frame.
// step() seeds the bottom row with rand(), spreads the heat upward in place
// and draws every cell through the palette, byte for byte as gfxPutPixelRaw
// would. The target must be at least 1x1 and at most 320x240; it is not
// locked or flipped.
#ifndef FIRE_H
#define FIRE_H

#include <SDL.h>

#include "fire_scale.h"

class FireEffect {
public:
    static constexpr int kWidth = 320;  // the heat field's size, whatever the target's
    static constexpr int kHeight = 240; // also the column stride of heat

    FireEffect();
    ~FireEffect() {}

    // Stores the target, then reads data/fire_palette.txt (one 16-bit pixel value a line).
    void loadPalette(SDL_Surface* target);
    // The reading behind loadPalette, from any file: line k gives entry k by
    // strtol's base-10 rules, saturated to 32 bits; a last line feed adds one
    // more (empty) line; lines past the 256th are dropped, and a line longer
    // than 4096 bytes ends the reading. False when the file cannot be opened
    // or is not a regular file, which leaves the palette as it was.
    bool readPalette(const char* path);
    // Presets 0..10 pick the cooling pair; any other number changes nothing.
    void setPreset(int preset);
    // Works out every preset's exact scale now (loadPalette does), rather
    // than in the first frame of each: step() is then as quick in the frame
    // in which the preset changes as in any other.
    void prepareScales();
    // Seeds the bottom row, spreads the heat upward in place and draws every
    // cell. A null target or a zero divisor makes it do nothing; a target
    // larger than the field is drawn only over the field's 320x240.
    void step();
    // True when step() sets every pixel of the target (a target no larger
    // than the field, with pixels, and a divisor), so nothing drawn under it
    // beforehand can show.
    bool coversTarget() const;

    // The bottom-row seed for one rand() result: |r + 2768| mod 256, the sum
    // and its magnitude wrapping like 32-bit two's complement.
    static int seedFrom(int r);

    SDL_Surface* target = nullptr; // not owned
    Sint32 multiplier;
    Sint32 divisor;
    Sint32 palette[256] = {};      // pixel values, already in the target's format
    Sint32 heat[kWidth * kHeight]; // cell (x, y) is heat[x * kHeight + y]

private:
    bool prepareScale();
    void spreadPlain(int w, int h);
    void spreadAndDrawFast(int w, int h);

    // (s * multiplier) / divisor as (s * scaleFactor) >> scaleShift, checked
    // exact for every sum s of four heats (0..1020); remade when the pair changes.
    Sint32 scaledMultiplier = 0;
    Sint32 scaledDivisor = 0; // 0: nothing prepared yet
    Uint32 scaleFactor = 0;
    int scaleShift = 0;
    bool scaleExact = false;
    // The same quotient for every such sum, looked up where a load is cheaper
    // than the multiply (the handheld); made with the factor and shift.
    Uint8 sumHeats[kFireSums] = {};
};

#endif

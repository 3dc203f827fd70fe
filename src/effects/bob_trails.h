// bob_trails: two bobs flying figure-of-eight paths over a 320x240 age buffer that glows and cools.
//
// Calling order: init(screen) once after the video mode is set (the colour
// ramp is mapped with the screen's format, the bob image is loaded from
// gfx/bob1.bmp), then draw() once a frame. draw() paints every screen pixel
// from the age buffer, blits each bob, stamps its shape into the buffer, ages
// the buffer and advances the shared path index.
#ifndef BOB_TRAILS_H
#define BOB_TRAILS_H

#include <SDL.h>

#include <vector>

struct Bob {
    static constexpr int kPathLength = 512;

    // Reads the image twice: keyed (display format, pure green transparent) and
    // raw (the file's own 24-bit format, whose non-green pixels are the shape).
    // False when either read fails; SDL_GetError() says why. The shape is read
    // from raw here, once: a raw surface edited or swapped in by hand later is
    // only seen if it is a different surface object (reload to be sure).
    bool load(const char* path);
    // Kinds 1..4 fill the path tables; any other kind changes nothing.
    void makePath(int kind);

    SDL_Surface* keyed = nullptr;
    SDL_Surface* raw = nullptr;
    Sint32 pathX[kPathLength] = {}; // top-left corner of the bob at each point
    Sint32 pathY[kPathLength] = {};

private:
    friend class BobTrails;
    struct Run { // rows top .. top+length-1 of one column of the shape
        int column;
        int top;
        int length;
    };
    // The non-green runs of raw, column by column; remade when raw changes.
    const std::vector<Run>& shape();

    std::vector<Run> runs;
    const SDL_Surface* runsOf = nullptr; // the surface that runs describe
};

class BobTrails {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240; // column stride of age

    BobTrails();
    ~BobTrails() {}

    // False when a bob image cannot be loaded (draw then skips that bob) or
    // when screen is null (nothing is done).
    bool init(SDL_Surface* screen);
    // Skipped whole when the clock (gfxTicks) is an exact multiple of 1000 ms.
    // Draws over at most 320x240 of the screen; does nothing before init.
    // False when it drew nothing (skipped, or no screen).
    bool draw();
    void stamp(int j, int px, int py); // cells outside the buffer are dropped
    void decay();

    Uint32 palette[256] = {};      // entry v: pixel value for age v (1 nearly white .. 255 black)
    Sint32 age[kWidth * kHeight] = {}; // cell (x, y) is age[x * kHeight + y]; 0 = just covered
    Sint32 bobCount;
    Sint32 pathIndex;              // 0..511, shared by every bob
    Bob bob[2];
    SDL_Surface* screen = nullptr; // drawing target, set by init; not owned

private:
    void drawAndDecay();
    void stampWith(int j, int px, int py, Sint32 value);
};

#endif

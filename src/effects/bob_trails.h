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

struct Bob {
    static constexpr int kPathLength = 512;

    // Reads the image twice: keyed (display format, pure green transparent) and
    // raw (the file's own 24-bit format, whose non-green pixels are the shape).
    // False when either read fails; SDL_GetError() says why.
    bool load(const char* path);
    // Kinds 1..4 fill the path tables; any other kind changes nothing.
    void makePath(int kind);

    SDL_Surface* keyed = nullptr;
    SDL_Surface* raw = nullptr;
    Sint32 pathX[kPathLength] = {}; // top-left corner of the bob at each point
    Sint32 pathY[kPathLength] = {};
};

class BobTrails {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240; // column stride of age

    BobTrails();
    ~BobTrails() {}

    // False when a bob image cannot be loaded (draw then skips that bob).
    bool init(SDL_Surface* screen);
    void draw();
    void stamp(int j, int px, int py); // cells outside the buffer are dropped
    void decay();

    Uint32 palette[256] = {};      // entry v: pixel value for age v (1 nearly white .. 255 black)
    Sint32 age[kWidth * kHeight] = {}; // cell (x, y) is age[x * kHeight + y]; 0 = just covered
    Sint32 bobCount;
    Sint32 pathIndex;              // 0..511, shared by every bob
    Bob bob[2];
    SDL_Surface* screen = nullptr; // drawing target, set by init; not owned
};

#endif

// Fuzz input: any file as a BMP, through every loader and the bob's shape and stamp.
#include "bob_trails.h"
#include "fuzz_inputs.h"
#include "gfx.h"

namespace {
BobTrails trails; // large: one for the whole run, its bob cleared after each input
}

int fuzzBmp(const uint8_t* data, size_t size) {
    const char* path = fuzzFile(data, size);
    SDL_FreeSurface(gfxLoadBMP(path));
    SDL_FreeSurface(gfxLoadImage(path));
    SDL_FreeSurface(gfxLoadImageKeyed(path, 0, 255, 0));

    Bob& bob = trails.bob[0];
    bob.load(path);
    // Stamps that cross every edge of the age buffer.
    trails.stamp(0, -7, -5);
    trails.stamp(0, BobTrails::kWidth - 3, BobTrails::kHeight - 2);
    SDL_FreeSurface(bob.keyed);
    SDL_FreeSurface(bob.raw);
    bob.keyed = bob.raw = nullptr;
    return 0;
}

// Fuzz input: the toolkit's drawing, filters and transforms with fuzzed sizes, coordinates and angles.
//
// Layout: two surfaces (width, height, pixel size: one byte each), then up
// to 24 operations, each an opcode byte and its arguments (int32 each unless
// noted). Coordinates, radii and angles take any int; only the sizes of new
// surfaces (crop) are held within +-1023, so that no input asks for gigabytes.
#include "fuzz_inputs.h"
#include "gfx.h"

namespace {

constexpr int kDepths[] = {8, 16, 24, 32};

SDL_Surface* makeSurface(FuzzReader& in) {
    const int w = in.take<uint8_t>() % 48, h = in.take<uint8_t>() % 48;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, kDepths[in.take<uint8_t>() % 4], 0, 0, 0, 0);
    if (s)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) gfxPutPixelRaw(s, x, y, Uint32(x * 0x10203 + y * 0x30201));
    return s;
}

// Every operation reads the same fields, in order (arguments of one call
// would be read in an order the compiler chooses): six ints and two values.
void operate(FuzzReader& in, SDL_Surface* a, SDL_Surface* b) {
    const unsigned op = in.take<uint8_t>() % 16;
    int v[6];
    for (int& x : v) x = in.take<int32_t>();
    const Uint32 p = in.take<uint32_t>(), q = in.take<uint32_t>();
    switch (op) {
    case 0: gfxDrawLineRaw(a, v[0], v[1], v[2], v[3], p); break;
    case 1: gfxDrawLine(a, v[0], v[1], v[2], v[3], 1, 2, 3); break;
    case 2: gfxDrawCircleRaw(a, v[0], v[1], v[2], p); break;
    case 3: gfxDrawCircle(a, v[0], v[1], v[2], 200, 100, 50); break;
    case 4:
        gfxPutPixelRaw(a, v[0], v[1], gfxGetPixel(b, v[1], v[0]));
        gfxPutPixel(b, v[0], v[1], 9, 8, 7);
        break;
    case 5: gfxFillRect(a, v[0], v[1], v[2], v[3], p); break;
    case 6: gfxBlitAt(b, a, v[0], v[1]); break;
    case 7: gfxBlitRect(a, b, v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case 8: gfxCopyRect(b, a, v[0], v[1], v[2], v[3]); break;
    case 9: gfxInvert(a); gfxDivide(b, p); break;
    case 10: gfxMultiply(a, v[0]); gfxGreyscale(b); break;
    case 11: gfxChannelFilter(a, v[0]); gfxReplaceColor(b, p, q); break;
    case 12: SDL_FreeSurface(gfxMirror(a, v[0])); break;
    case 13: SDL_FreeSurface(gfxCrop(b, v[0], v[1], v[2] % 1024, v[3] % 1024)); break;
    case 14: SDL_FreeSurface(gfxRotate(a, v[0])); break;
    case 15: gfxFill(b, 1, 2, 3); gfxMapRGB(a, 4, 5, 6); break;
    }
}

} // namespace

int fuzzToolkit(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    SDL_Surface* a = makeSurface(in);
    SDL_Surface* b = makeSurface(in);
    for (int k = 0; k < 24 && in.left() > 0; ++k) operate(in, a, b);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    return 0;
}

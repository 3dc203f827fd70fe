// Whole-surface colour filters: invert, divide, multiply, greyscale, channel filter, replace.
#include "gfx.h"

namespace {

// Column by column, x outer and y inner, like every pixel loop in the toolkit.
template <typename Fn>
void forEachPixel(SDL_Surface* s, Fn fn) {
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < s->h; ++y) fn(x, y);
}

// Reads each pixel as 8-bit r, g, b, lets fn change them in place and writes
// them back mapped. Channel arithmetic wraps at 256: Uint8 keeps the low 8 bits.
// Formats with fewer bits per channel are widened by SDL_GetRGB and narrowed
// again by the write.
template <typename Fn>
void mapChannels(SDL_Surface* s, Fn fn) {
    forEachPixel(s, [&](int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
        fn(r, g, b);
        gfxPutPixel(s, x, y, r, g, b);
    });
}

// Greyscale darkens by subtracting this from each channel before averaging;
// below it a channel wraps round to light (0 becomes 206).
constexpr Uint8 kGreyDarken = 50;

enum ChannelMode { kDropGreen = 0, kDropRed = 1, kDropGreenSwapRedBlue = 2 };

} // namespace

SDL_Surface* gfxInvert(SDL_Surface* s) {
    if (!s) return nullptr;
    mapChannels(s, [](Uint8& r, Uint8& g, Uint8& b) {
        r = 255 - r;
        g = 255 - g;
        b = 255 - b;
    });
    return s;
}

// Only the divisor's low 8 bits count; with those 0 there is no quotient and
// the surface is left as it was.
SDL_Surface* gfxDivide(SDL_Surface* s, unsigned divisor) {
    const Uint8 d = static_cast<Uint8>(divisor);
    if (!s || d == 0) return s;
    mapChannels(s, [d](Uint8& r, Uint8& g, Uint8& b) {
        r /= d;
        g /= d;
        b /= d;
    });
    return s;
}

// Only the factor's low 8 bits count: 257 leaves every pixel as it was, 256 blackens.
SDL_Surface* gfxMultiply(SDL_Surface* s, int factor) {
    if (!s) return nullptr;
    const Uint8 f = static_cast<Uint8>(factor);
    mapChannels(s, [f](Uint8& r, Uint8& g, Uint8& b) {
        r = static_cast<Uint8>(r * f);
        g = static_cast<Uint8>(g * f);
        b = static_cast<Uint8>(b * f);
    });
    return s;
}

SDL_Surface* gfxGreyscale(SDL_Surface* s) {
    if (!s) return nullptr;
    gfxLockIfNeeded(s);
    mapChannels(s, [](Uint8& r, Uint8& g, Uint8& b) {
        const int sum = static_cast<Uint8>(r - kGreyDarken) + static_cast<Uint8>(g - kGreyDarken) +
                        static_cast<Uint8>(b - kGreyDarken); // 0..765
        r = g = b = static_cast<Uint8>(sum / 3);
    });
    gfxUnlockIfNeeded(s);
    return s;
}

// An unknown mode takes and releases the lock but changes no pixel.
SDL_Surface* gfxChannelFilter(SDL_Surface* s, int mode) {
    if (!s) return nullptr;
    gfxLockIfNeeded(s);
    switch (mode) {
    case kDropGreen: mapChannels(s, [](Uint8&, Uint8& g, Uint8&) { g = 0; }); break;
    case kDropRed: mapChannels(s, [](Uint8& r, Uint8&, Uint8&) { r = 0; }); break;
    case kDropGreenSwapRedBlue:
        mapChannels(s, [](Uint8& r, Uint8& g, Uint8& b) {
            const Uint8 red = r;
            r = b;
            g = 0;
            b = red;
        });
        break;
    default: break;
    }
    gfxUnlockIfNeeded(s);
    return s;
}

// Raw values, all 32 bits compared: on a 16-bit surface only a from below 65536 can match.
SDL_Surface* gfxReplaceColor(SDL_Surface* s, Uint32 from, Uint32 to) {
    if (!s) return nullptr;
    forEachPixel(s, [&](int x, int y) {
        if (gfxGetPixel(s, x, y) == from) gfxPutPixelRaw(s, x, y, to);
    });
    return s;
}

// New surfaces made from old: mirrored, cropped and rotated copies.
#include "gfx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kMirrorUpsideDown = 3;
constexpr int kMirrorLeftRight = 4;


// Double to int toward zero, as the rotation specifies: -0.9 gives 0, -1.5 gives -1.
int truncToInt(double v) { return static_cast<int>(v); }

// The source seen turned clockwise by whole quarter turns, without copying:
// w and h are the turned size, at() reads the source pixel shown at (x, y).
struct QuarterTurned {
    SDL_Surface* src;
    int quarters; // 0..3
    int w, h;

    QuarterTurned(SDL_Surface* s, int q)
        : src(s), quarters(q), w(q % 2 ? s->h : s->w), h(q % 2 ? s->w : s->h) {}

    Uint32 at(int x, int y) const {
        switch (quarters) {
        case 1: return gfxGetPixel(src, y, src->h - 1 - x);
        case 2: return gfxGetPixel(src, src->w - 1 - x, src->h - 1 - y);
        case 3: return gfxGetPixel(src, src->w - 1 - y, x);
        default: return gfxGetPixel(src, x, y);
        }
    }
};

// The rotation proper, for 0..89 degrees. Forward mapping without
// interpolation: unreached pixels stay green, and where two source pixels
// meet the later one wins. Sine and cosine are truncated separately, which
// can send a point to column newW; such points are dropped.
SDL_Surface* rotateUpTo89(const QuarterTurned& pic, int degrees) {
    const double c = gfxCosTable[degrees];
    const double s = gfxSinTable[degrees];
    const double W = pic.w, H = pic.h;
    const int offX = std::abs(truncToInt(-H * s)); // the corner (0, H) lands in column 0
    const int64_t wide = int64_t{truncToInt(W * c)} + offX;
    const double high = W * s + H * c;
    if (wide > INT32_MAX || high >= 2147483648.0) return nullptr; // no surface is that large
    const int newW = static_cast<int>(wide);
    const int newH = truncToInt(high);

    const SDL_PixelFormat* f = pic.src->format;
    SDL_Surface* out = SDL_CreateRGBSurface(0, std::max(newW, 0), std::max(newH, 0), f->BitsPerPixel,
                                            f->Rmask, f->Gmask, f->Bmask, f->Amask);
    // A thin source at a small angle truncates to no columns or rows (1x1 at
    // 1 degree): every point would land in the missing column, so the empty
    // result is handed back as it is, with nothing written.
    if (!out || newW <= 0 || newH <= 0) return out;
    gfxFill(out, 0, 255, 0); // pure green, the demo's key colour; no key is set
    for (int x = 0; x < pic.w; ++x) {
        for (int y = 0; y < pic.h; ++y) {
            const int dx = offX + truncToInt(x * c - y * s);
            const int dy = truncToInt(y * c + x * s);
            if (dx >= 0 && dx < newW && dy >= 0 && dy < newH)
                gfxPutPixelRaw(out, dx, dy, pic.at(x, y));
        }
    }
    return out;
}

} // namespace

// The result is 32 bits with SDL's default layout whatever the source: raw
// values are copied, so a 16-bit source's values sit in the low half.
SDL_Surface* gfxMirror(SDL_Surface* src, int mode) {
    if (!src) return nullptr;
    const int w = src->w, h = src->h;
    SDL_Surface* out = SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0);
    if (!out || (mode != kMirrorLeftRight && mode != kMirrorUpsideDown))
        return out; // an unknown mode leaves SDL's all-zero pixels
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const Uint32 v = gfxGetPixel(src, x, y);
            if (mode == kMirrorLeftRight)
                gfxPutPixelRaw(out, w - 1 - x, y, v);
            else
                gfxPutPixelRaw(out, x, h - 1 - y, v);
        }
    }
    return out;
}

// Copies through a blit, so the pixel format is converted to SDL's default
// layout for the source's depth, and key-coloured source pixels stay 0.
// Whatever of the rectangle lies off the source stays 0 too.
SDL_Surface* gfxCrop(SDL_Surface* src, int x, int y, int w, int h) {
    if (!src) return nullptr;
    if (w < 0 || h < 0) { // classic SDL 1.2 would make a surface of it; sdl12-compat refuses it
        SDL_SetError("negative crop size %dx%d", w, h);
        return nullptr;
    }
    SDL_Surface* out =
        SDL_CreateRGBSurface(SDL_SRCCOLORKEY, w, h, src->format->BitsPerPixel, 0, 0, 0, 0);
    if (!out) return nullptr;
    // Clipped here, in 64 bits: SDL_Rect keeps only 16 bits, so a far-off x
    // would wrap back into the picture.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + w, src->w);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + h, src->h);
    if (left < right && top < bottom)
        gfxBlitRect(src, out, static_cast<int>(left - x), static_cast<int>(top - y),
                    static_cast<int>(right - left), static_cast<int>(bottom - top),
                    static_cast<int>(left), static_cast<int>(top));
    return out;
}

// Positive angles turn clockwise (y points down). Any int is taken modulo
// 360; whole quarter turns are exact, and the remaining 0..89 degrees turn
// the quarter-turned picture by the table rotation.
SDL_Surface* gfxRotate(SDL_Surface* src, int degrees) {
    if (!src) return nullptr;
    const int angle = (degrees % 360 + 360) % 360;
    return rotateUpTo89(QuarterTurned(src, angle / 90), angle % 90);
}

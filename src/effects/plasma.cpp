// The plasma: palette and phase table computed once, then a palette rotated by the clock each draw.
#include "plasma.h"

#include <algorithm>
#include <cmath>

#include "column_draw.h"
#include "gfx.h"

namespace {
constexpr Uint32 kMsPerStep = 10; // the palette moves on one entry every 10 ms
}

// Every step is its own rounded double operation; the build keeps the
// compiler from fusing them (-ffp-contract=off), as the tables depend on it.
void PlasmaEffect::initPalette(const SDL_PixelFormat* format) {
    if (!format) return;
    for (int i = 0; i < 256; ++i) {
        double a = i * 3.1415; // 3.1415, not pi: entry 64 falls just short of 256
        a = a * 0.0078125;
        const double s = std::sin(a);
        const int v = static_cast<int>(s * 128.0 + 128.0);
        palette[i] = SDL_MapRGB(format, static_cast<Uint8>(v), static_cast<Uint8>(v / 2), 0);
    }
}

void PlasmaEffect::initTable() {
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            double a = std::sin(x * 0.125) * 128.0;
            a = a + 128.0;
            a = a + 128.0;
            const double b = std::sin(y * 0.125) * 128.0;
            const double c = (a + b) * 0.5;
            phase[x * kHeight + y] = static_cast<Sint32>(static_cast<unsigned>(c));
        }
    }
}

// Pixel k of the block shows palette[(t + phase) mod 256]; rotating the
// palette by t once per draw leaves one lookup per pixel.
void PlasmaEffect::draw(SDL_Surface* target, int x0, int y0) {
    if (!target || !target->pixels) return;
    const Sint32 t = static_cast<Sint32>(gfxTicks() / kMsPerStep);
    Uint32 rotated[256]; // rotated[p] = palette[(t + p) mod 256], in two straight copies
    const int shift = t & 255;
    std::copy(palette + shift, palette + 256, rotated);
    std::copy(palette, palette + shift, rotated + 256 - shift);

    // A block reaching past the target is cut to the part inside it.
    const int left = std::max(x0, 0), top = std::max(y0, 0);
    const int right = int(std::min<Sint64>(Sint64(x0) + kWidth, target->w));
    const int bottom = int(std::min<Sint64>(Sint64(y0) + kHeight, target->h));
    if (left >= right || top >= bottom) return;
    drawColumns(target, left, top, right - left, bottom - top,
                phase + (left - x0) * kHeight + (top - y0), kHeight, rotated);
}

// effects_oracle: the plain, cell-by-cell form of each effect's frame, the reference the fast forms must match.
//
// Each function does exactly what the effect's description says, in its
// order, through gfxPutPixelRaw and gfxGetPixel, with no shortcuts. Tests and
// benchmarks run it on one object and the real operation on a twin, then
// compare fields and screens byte for byte.
#ifndef EFFECTS_ORACLE_H
#define EFFECTS_ORACLE_H

#include <cstdlib>

#include "bob_trails.h"
#include "fire.h"
#include "gfx.h"
#include "plasma.h"

namespace oracle {

// |r + 2768| mod 256 with the 32-bit sum wrapping: the sum is formed
// unsigned, and a sum above 2^31 - 1 stands for sum - 2^32.
inline int fireSeed(int r) {
    const unsigned sum = unsigned(r) + 2768u;
    const long long wrapped = sum > 0x7FFFFFFFu ? (long long)sum - 4294967296LL : (long long)sum;
    const long long magnitude = wrapped < 0 ? -wrapped : wrapped;
    return int(magnitude % 256);
}

inline void fireStep(FireEffect& f) {
    SDL_Surface* t = f.target;
    const int W = t->w, H = t->h;
    const int stride = FireEffect::kHeight;
    for (int x = 0; x < W; ++x) f.heat[x * stride + H - 1] = fireSeed(std::rand());
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const int y1 = (y + 1) % H, y2 = (y + 2) % H;
            const int left = (x + W - 1) % W, right = (x + 1) % W;
            const int s = f.heat[x * stride + y1] + f.heat[left * stride + y1] +
                          f.heat[right * stride + y1] + f.heat[x * stride + y2];
            f.heat[x * stride + y] = (s * f.multiplier) / f.divisor;
        }
    }
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) gfxPutPixelRaw(t, x, y, Uint32(f.palette[f.heat[x * stride + y]]));
}

inline void plasmaDraw(const PlasmaEffect& p, SDL_Surface* target, int x0, int y0) {
    const int t = int(gfxTicks() / 10);
    for (int x = 0; x < PlasmaEffect::kWidth; ++x)
        for (int y = 0; y < PlasmaEffect::kHeight; ++y) {
            const int k = (t + p.phase[x * PlasmaEffect::kHeight + y]) % 256;
            gfxPutPixelRaw(target, x0 + x, y0 + y, p.palette[k]);
        }
}

// The stamp cuts cells outside the buffer, the one liberty taken.
inline void bobStamp(BobTrails& b, int j, int px, int py) {
    SDL_Surface* raw = b.bob[j].raw;
    for (int i = 0; i < raw->w; ++i)
        for (int k = 0; k < raw->h; ++k) {
            const int x = px + i, y = py + k;
            if (gfxGetPixel(raw, i, k) != 0xFF00 && x >= 0 && x < BobTrails::kWidth && y >= 0 &&
                y < BobTrails::kHeight)
                b.age[x * BobTrails::kHeight + y] = 0;
        }
}

inline void bobDecay(BobTrails& b) {
    for (int x = 0; x < BobTrails::kWidth; ++x)
        for (int y = 0; y < BobTrails::kHeight; ++y)
            if (b.age[x * BobTrails::kHeight + y] < 255) ++b.age[x * BobTrails::kHeight + y];
}

inline void bobsDraw(BobTrails& b) {
    if (gfxTicks() % 1000 == 0) return;
    for (int x = 0; x < BobTrails::kWidth; ++x)
        for (int y = 0; y < BobTrails::kHeight; ++y)
            gfxPutPixelRaw(b.screen, x, y, b.palette[b.age[x * BobTrails::kHeight + y]]);
    for (int j = 0; j < b.bobCount; ++j) {
        const int px = b.bob[j].pathX[b.pathIndex], py = b.bob[j].pathY[b.pathIndex];
        if (px >= 0 && py >= 0 && px <= 320 && py <= 240) {
            gfxBlitAt(b.bob[j].keyed, b.screen, px, py);
            bobStamp(b, j, px, py);
        }
    }
    bobDecay(b);
    if (++b.pathIndex == 512) b.pathIndex = 0;
}

} // namespace oracle

#endif

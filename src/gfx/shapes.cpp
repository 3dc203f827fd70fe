// Bresenham lines and midpoint circle outlines, each with a mapping and a raw writer.
#include "gfx.h"

#include <cstdint>

namespace {

// Coordinates and error terms travel in 64 bits: x1 - x0, 2 * dx and the
// circle's cx + y stay exact for any int the caller passes.
using Coord = int64_t;

bool onSurface(const SDL_Surface* s, Coord x, Coord y) {
    return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

// True once a coordinate moving by step (+1 or -1) has passed the last index
// 0..size-1 in its direction: from then on no point of the walk is visible.
bool leftForGood(Coord v, Coord step, Coord size) { return step > 0 ? v >= size : v < 0; }

// Where a Bresenham walk stands after k steps of its major axis: the minor
// axis has stepped m = floor((2k*db + da) / (2da)) times, and the error is
// 2(k+1)db - da - 2m*da. k*db can need 64 unsigned bits, so it is split by da
// (k*db = Q*da + R) before doubling.
struct WalkState {
    Coord minorSteps, err;
};
WalkState afterSteps(Coord k, Coord da, Coord db) {
    const uint64_t q = static_cast<uint64_t>(k) * static_cast<uint64_t>(db);
    const uint64_t bigQ = q / static_cast<uint64_t>(da);
    const Coord rest = static_cast<Coord>(q % static_cast<uint64_t>(da));
    const Coord roundUp = (2 * rest + da) / (2 * da); // 0 or 1
    return {static_cast<Coord>(bigQ) + roundUp, 2 * (rest - roundUp * da) + 2 * db - da};
}

// One Bresenham walk: the major axis a runs from a to aEnd by sa; the minor
// axis b steps by sb whenever err >= 0, so an error of exactly 0 steps it.
// plot(a, b) receives every point in order, the end point included. The part
// before a reaches 0..aSize-1 is jumped over in one go, so a far-off start
// costs nothing.
template <typename Plot>
void walk(Coord a, Coord b, Coord aEnd, Coord sa, Coord sb, Coord da, Coord db, Coord aSize,
          Coord bSize, Plot plot) {
    Coord err = 2 * db - da;
    const Coord lead = sa > 0 ? -a : a - (aSize - 1); // steps until a is on the surface
    if (lead > 0 && da > 0) {
        if (lead > da) return;
        const WalkState at = afterSteps(lead, da, db);
        a += lead * sa;
        b += at.minorSteps * sb;
        err = at.err;
    }
    while (a != aEnd) {
        if (leftForGood(a, sa, aSize) || leftForGood(b, sb, bSize)) return;
        plot(a, b);
        a += sa;
        if (err >= 0) {
            b += sb;
            err -= 2 * da;
        }
        err += 2 * db;
    }
    plot(a, b);
}

// Points off the surface are skipped, not written: a line that leaves the
// surface is ordinary use. The walk costs at most the surface's size.
template <typename Put>
void line(SDL_Surface* s, Coord x0, Coord y0, Coord x1, Coord y1, Put put) {
    if (!s) return;
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= s->w && x1 >= s->w) ||
        (y0 >= s->h && y1 >= s->h))
        return; // wholly beside the surface
    const Coord dx = x1 >= x0 ? x1 - x0 : x0 - x1;
    const Coord dy = y1 >= y0 ? y1 - y0 : y0 - y1;
    const Coord sx = x1 < x0 ? -1 : 1;
    const Coord sy = y1 < y0 ? -1 : 1;
    auto plot = [&](Coord x, Coord y) {
        if (onSurface(s, x, y)) put(static_cast<int>(x), static_cast<int>(y));
    };
    if (dx >= dy) // a 45-degree line goes this way
        walk(x0, y0, x1, sx, sy, dx, dy, s->w, s->h, [&](Coord a, Coord b) { plot(a, b); });
    else
        walk(y0, x0, y1, sy, sx, dy, dx, s->h, s->w, [&](Coord a, Coord b) { plot(b, a); });
}

// All eight reflections are plotted on every pass, so points on the axes and
// diagonals are written more than once (radius 0: the centre, eight times).
// Points off the surface are skipped; the passes number about 0.7 * radius,
// however little of the outline is visible.
template <typename Put>
void circle(SDL_Surface* s, Coord radius, Coord cx, Coord cy, Put put) {
    if (!s || radius < 0) return;
    if (cx + radius < 0 || cy + radius < 0 || cx - radius >= s->w || cy - radius >= s->h)
        return; // wholly beside the surface
    auto plot = [&](Coord x, Coord y) {
        if (onSurface(s, x, y)) put(static_cast<int>(x), static_cast<int>(y));
    };
    Coord x = 0, y = radius, d = 3 - 2 * radius;
    while (y >= x) {
        plot(cx + x, cy + y);
        plot(cx + y, cy + x);
        plot(cx - x, cy + y);
        plot(cx + y, cy - x);
        plot(cx - x, cy - y);
        plot(cx - y, cy - x);
        plot(cx + x, cy - y);
        plot(cx - y, cy + x);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

} // namespace

void gfxDrawLine(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint8 r, Uint8 g, Uint8 b) {
    line(s, x0, y0, x1, y1, [&](int x, int y) { gfxPutPixel(s, x, y, r, g, b); });
}

void gfxDrawLineRaw(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint32 value) {
    line(s, x0, y0, x1, y1, [&](int x, int y) { gfxPutPixelRaw(s, x, y, value); });
}

void gfxDrawCircle(SDL_Surface* s, int radius, int cx, int cy, Uint8 r, Uint8 g, Uint8 b) {
    circle(s, radius, cx, cy, [&](int x, int y) { gfxPutPixel(s, x, y, r, g, b); });
}

void gfxDrawCircleRaw(SDL_Surface* s, int radius, int cx, int cy, Uint32 value) {
    circle(s, radius, cx, cy, [&](int x, int y) { gfxPutPixelRaw(s, x, y, value); });
}

// Bresenham lines and midpoint circle outlines, each with a mapping and a raw writer.
#include "gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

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

// The midpoint circle's state in closed form. Its decision at pass x is
// d = 2(x+1)^2 + y^2 + (y-1)^2 - 2r^2 (3 - 2r at x = 0, and each update below
// keeps it so), and for every pass the loop makes (y >= x) the y of pass
// x >= 1 is the largest with y(y-1) <= r^2 - 1 - x^2: y only ever steps down
// by one there, so it is always the largest the previous decision allowed.
// r and x are at most 2^31, so every square fits in 64 bits; the decision's
// terms are summed modulo 2^64, the result itself being small (|d| < 4r + 10).
Coord passY(Coord r, Coord x) {
    if (x == 0) return r;
    const Coord k = r * r - 1 - x * x;
    if (k < 0) return -1; // no pass that far
    Coord y = static_cast<Coord>(std::sqrt(static_cast<double>(k)));
    while (y > 0 && y * y > k) --y;
    while ((y + 1) * (y + 1) <= k) ++y; // now y = floor(sqrt(k)); y + 2 is always too far
    return (y + 1) * y <= k ? y + 1 : y;
}

Coord passDecision(Coord r, Coord x, Coord y) {
    const uint64_t sum = 2 * uint64_t((x + 1) * (x + 1)) + uint64_t(y * y) +
                         uint64_t((y - 1) * (y - 1)) - 2 * uint64_t(r * r);
    return static_cast<Coord>(sum);
}

// All eight reflections are plotted on every pass, so points on the axes and
// diagonals are written more than once (radius 0: the centre, eight times).
// Points off the surface are skipped. Four of a pass's points have column
// cx +- x and the other four row cy +- x, so only passes with x in one of four
// ranges as long as the surface's sides can show anything: the others are
// jumped over, and a circle costs at most 2(w + h) passes, whatever its radius.
template <typename Put>
void circle(SDL_Surface* s, Coord radius, Coord cx, Coord cy, Put put) {
    if (!s || radius < 0) return;
    if (cx + radius < 0 || cy + radius < 0 || cx - radius >= s->w || cy - radius >= s->h)
        return; // wholly beside the surface
    auto plot = [&](Coord x, Coord y) {
        if (onSurface(s, x, y)) put(static_cast<int>(x), static_cast<int>(y));
    };
    struct Passes {
        Coord first, last;
    } ranges[] = {
        {-cx, s->w - 1 - cx}, {cx - (s->w - 1), cx}, {-cy, s->h - 1 - cy}, {cy - (s->h - 1), cy}};
    std::sort(std::begin(ranges), std::end(ranges),
              [](const Passes& a, const Passes& b) { return a.first < b.first; });
    Coord next = 0; // passes before this one are done or hold nothing visible
    for (const Passes& range : ranges) {
        const Coord first = std::max(range.first, next);
        const Coord last = std::min(range.last, radius);
        if (first > last) continue;
        Coord x = first, y = passY(radius, first), d = passDecision(radius, first, y);
        for (; x <= last && y >= x; ++x) {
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
        }
        if (y < x) return; // the outline is complete
        next = last + 1;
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

// The pictures: gfx/zorvane.bmp (title logo), gfx/zar.bmp (keyed die), gfx/bob1.bmp (keyed ball).
#include <algorithm>
#include <cmath>
#include <functional>

#include "draw.h"
#include "images.h"

namespace {

constexpr int kSamples = 4; // kSamples^2 samples per pixel

// What a shape shows at a point: its colour there, or nothing outside it.
struct Paint {
    bool inside;
    double r, g, b; // 0..255
};
using Painter = std::function<Paint(double, double)>;

// Draws a shape on the key colour. A pixel is opaque when most of its samples
// are inside and then takes the mean of their colours, so edges are smoothed
// in colour but never blended with the key; a dark rim closes the outline.
Canvas keyedPicture(int w, int h, const Painter& paint, Rgb rim) {
    Canvas c(w, h, kKeyGreen);
    Mask solid(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Paint p = paint(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                    if (!p.inside) continue;
                    ++hits;
                    r += p.r, g += p.g, b += p.b;
                }
            if (hits * 2 < kSamples * kSamples) continue;
            auto channel = [&](double sum) { return static_cast<uint8_t>(std::clamp(sum / hits + 0.5, 0.0, 255.0)); };
            c.at(x, y) = Rgb{channel(r), channel(g), channel(b)};
            solid.set(x, y, true);
        }
    const Mask ring = outlineOf(solid);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ring.get(x, y)) c.at(x, y) = rim;
    return c;
}

// One face of the die: a parallelogram origin + u * edgeU + v * edgeV, u and v in 0..1.
struct Face {
    double ox, oy, ux, uy, vx, vy;
    double shade;      // light on this face, 0..1
    int pips;          // 1, 3 or 5
    bool redPip;
};

// The die seen from above a corner: top, left and right faces of a cube whose
// hexagon spans x 2..30 and y 1..33. The three faces meet at one corner, so
// they show pips that are never opposite: 1, 3 and 5.
const Face kFaces[] = {
    {16, 1, 14, 8, -14, 8, 1.00, 1, true},
    {2, 9, 14, 8, 0, 16, 0.80, 3, false},
    {16, 17, 14, -8, 0, 16, 0.60, 5, false},
};

bool pipAt(int pips, double u, double v) {
    struct Spot {
        double u, v;
    };
    static const Spot kOne[] = {{0.5, 0.5}};
    static const Spot kThree[] = {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}};
    static const Spot kFive[] = {{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.5}, {0.25, 0.75}, {0.75, 0.75}};
    const Spot* spots = pips == 1 ? kOne : pips == 3 ? kThree : kFive;
    const double radius = pips == 1 ? 0.17 : 0.11;
    for (int k = 0; k < pips; ++k)
        if (std::hypot(u - spots[k].u, v - spots[k].v) <= radius) return true;
    return false;
}

Paint paintDie(double x, double y) {
    for (const Face& f : kFaces) {
        const double det = f.ux * f.vy - f.uy * f.vx;
        const double u = ((x - f.ox) * f.vy - (y - f.oy) * f.vx) / det;
        const double v = ((y - f.oy) * f.ux - (x - f.ox) * f.uy) / det;
        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
        // Ivory, a little darker towards the rounded edges of the face.
        const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const double light = f.shade * (edge < 0.08 ? 0.8 + edge * 2.5 : 1.0);
        if (pipAt(f.pips, u, v))
            return f.redPip ? Paint{true, 215 * light, 30 * light, 45 * light}
                            : Paint{true, 40 * light + 10, 25 * light + 5, 60 * light + 10};
        return Paint{true, 252 * light, 244 * light, 228 * light};
    }
    return Paint{false, 0, 0, 0};
}

// A glossy blue ball lit from the top left: blue reads well over the white,
// pink and red of the trails it leaves.
Paint paintBall(double x, double y) {
    constexpr double kCx = 12, kCy = 12, kR = 11;
    const double nx = (x - kCx) / kR, ny = (y - kCy) / kR, d2 = nx * nx + ny * ny;
    if (d2 > 1) return Paint{false, 0, 0, 0};
    const double nz = std::sqrt(1 - d2);
    const double lx = -0.45, ly = -0.55, lz = 0.70; // unit light vector
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double reflect = 2 * (nx * lx + ny * ly + nz * lz) * nz - lz; // view along z
    const double spec = std::pow(std::max(0.0, reflect), 14);
    const double lit = 0.25 + 0.85 * diffuse;
    return Paint{true, 30 * lit + 225 * spec, 95 * lit + 160 * spec, 235 * lit + 20 * spec};
}

} // namespace

Canvas zarEmblem() { return keyedPicture(32, 35, paintDie, Rgb{24, 16, 36}); }

Canvas bobBall() { return keyedPicture(24, 24, paintBall, Rgb{10, 20, 70}); }

bool writeImages(const std::string& dir) {
    return writeBmp24(dir + "/gfx/zorvane.bmp", titleLogo()) && writeBmp24(dir + "/gfx/zar.bmp", zarEmblem()) &&
           writeBmp24(dir + "/gfx/bob1.bmp", bobBall());
}

// Drawing helpers shared by the generated pictures: shape masks, pixel-art upscaling, colour ramps.
#ifndef ASSETGEN_DRAW_H
#define ASSETGEN_DRAW_H

#include <cstdint>
#include <functional>
#include <vector>

#include "assetgen.h"

// A one-bit shape; reads outside the rectangle give "off", writes there are dropped.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> bits;
    Mask() = default;
    Mask(int width, int height) : w(width), h(height), bits(static_cast<size_t>(width) * height, 0) {}
    bool get(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && bits[static_cast<size_t>(y) * w + x];
    }
    void set(int x, int y, bool on) {
        if (x >= 0 && y >= 0 && x < w && y < h) bits[static_cast<size_t>(y) * w + x] = on;
    }
};

// Scale3x (AdvMAME3x): triples a pixel-art shape and rounds its diagonal steps.
Mask scale3x(const Mask& in);

// The pixels that are off but touch the shape, diagonals included: a 1-pixel outline.
Mask outlineOf(const Mask& shape);

// A colour ramp through key colours; pos runs over 0..stops.back().at.
struct ColourStop {
    int at;
    Rgb colour;
};
Rgb rampColour(const std::vector<ColourStop>& stops, int pos);

// a + (b - a) * num / den, per channel, rounded.
Rgb mix(Rgb a, Rgb b, int num, int den);

// Share of the pixel (x, y) inside a shape given in pixel units, from an n x n grid of samples: 0..n*n.
int coverage(const std::function<bool(double, double)>& inside, int x, int y, int n);

// Point in polygon (even-odd rule); xy holds x0, y0, x1, y1, ...
bool insidePolygon(const std::vector<double>& xy, double x, double y);

#endif

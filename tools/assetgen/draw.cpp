// Drawing helpers shared by the generated pictures.
#include "draw.h"

Mask scale3x(const Mask& in) {
    Mask out(in.w * 3, in.h * 3);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            const bool a = in.get(x - 1, y - 1), b = in.get(x, y - 1), c = in.get(x + 1, y - 1);
            const bool d = in.get(x - 1, y), e = in.get(x, y), f = in.get(x + 1, y);
            const bool g = in.get(x - 1, y + 1), h = in.get(x, y + 1), i = in.get(x + 1, y + 1);
            bool px[9] = {e, e, e, e, e, e, e, e, e};
            if (b != h && d != f) {
                px[0] = d == b ? d : e;
                px[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
                px[2] = b == f ? f : e;
                px[3] = (d == b && e != g) || (d == h && e != a) ? d : e;
                px[5] = (b == f && e != i) || (h == f && e != c) ? f : e;
                px[6] = d == h ? d : e;
                px[7] = (d == h && e != i) || (h == f && e != g) ? h : e;
                px[8] = h == f ? f : e;
            }
            for (int k = 0; k < 9; ++k) out.set(x * 3 + k % 3, y * 3 + k / 3, px[k]);
        }
    }
    return out;
}

Mask outlineOf(const Mask& shape) {
    Mask out(shape.w, shape.h);
    for (int y = 0; y < shape.h; ++y)
        for (int x = 0; x < shape.w; ++x) {
            if (shape.get(x, y)) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) touches = touches || shape.get(x + dx, y + dy);
            out.set(x, y, touches);
        }
    return out;
}

Rgb mix(Rgb a, Rgb b, int num, int den) {
    auto lerp = [&](int p, int q) {
        const int step = 2 * (q - p) * num; // doubled so that halves round away from zero
        return static_cast<uint8_t>(p + (step >= 0 ? (step + den) / (2 * den) : -((den - step) / (2 * den))));
    };
    return Rgb{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

Rgb rampColour(const std::vector<ColourStop>& stops, int pos) {
    if (pos <= stops.front().at) return stops.front().colour;
    for (size_t k = 1; k < stops.size(); ++k)
        if (pos <= stops[k].at)
            return mix(stops[k - 1].colour, stops[k].colour, pos - stops[k - 1].at,
                       stops[k].at - stops[k - 1].at);
    return stops.back().colour;
}

int coverage(const std::function<bool(double, double)>& inside, int x, int y, int n) {
    int hits = 0;
    for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
            if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
    return hits;
}

bool insidePolygon(const std::vector<double>& xy, double x, double y) {
    bool in = false;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

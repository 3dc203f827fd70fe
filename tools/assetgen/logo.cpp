// The title logo: "ZORVANE" in chunky, leaning chrome letters with a purple extrusion.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "draw.h"
#include "images.h"

namespace {

// Letter geometry in pixels; the letters are drawn as exact shapes and sampled.
constexpr double kW = 24, kH = 44, kS = 7; // letter box and stroke width: 200 pixels in all
constexpr double kGap = 3;                 // between letter boxes
constexpr double kSlant = 0.15;            // rightward lean per pixel of height
constexpr int kDepth = 5;                  // extrusion, pixels down and to the right
constexpr int kMargin = 1;                 // room for the outline
constexpr int kSamples = 4;                // kSamples^2 samples per pixel
constexpr int kFull = kSamples * kSamples;

bool inRect(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Corner radii go top-left, top-right, bottom-right, bottom-left.
bool inRoundRect(double x, double y, double x0, double y0, double x1, double y1, double tl, double tr,
                 double br, double bl) {
    if (!inRect(x, y, x0, y0, x1, y1)) return false;
    auto inCorner = [&](double cx, double cy, double r) { return std::hypot(x - cx, y - cy) <= r; };
    if (x < x0 + tl && y < y0 + tl) return inCorner(x0 + tl, y0 + tl, tl);
    if (x > x1 - tr && y < y0 + tr) return inCorner(x1 - tr, y0 + tr, tr);
    if (x > x1 - br && y > y1 - br) return inCorner(x1 - br, y1 - br, br);
    if (x < x0 + bl && y > y1 - bl) return inCorner(x0 + bl, y1 - bl, bl);
    return true;
}

using Letter = std::function<bool(double, double)>;

// The group name's letters, each in a kW x kH box with the origin at its top left.
const Letter kWord[] = {
    [](double x, double y) { // Z
        return insidePolygon({0, 0, kW, 0, kW, kS, kS + 2, kH - kS, kW, kH - kS, kW, kH, 0, kH, 0, kH - kS,
                              kW - kS - 2, kS, 0, kS},
                             x, y);
    },
    [](double x, double y) { // O
        return inRoundRect(x, y, 0, 0, kW, kH, 10, 10, 10, 10) &&
               !inRoundRect(x, y, kS, kS, kW - kS, kH - kS, 3, 3, 3, 3);
    },
    [](double x, double y) { // R
        const double bowl = 25;
        return inRect(x, y, 0, 0, kS, kH) ||
               (inRoundRect(x, y, 0, 0, kW, bowl, 0, 10, 10, 0) &&
                !inRoundRect(x, y, kS, kS, kW - kS, bowl - kS, 0, 3, 3, 0)) ||
               insidePolygon({kS + 1, bowl - 4, kW - 7, bowl - 4, kW, kH, kW - kS - 0.5, kH}, x, y);
    },
    [](double x, double y) { // V
        return insidePolygon({0, 0, kS, 0, kW / 2, kH - 13, kW - kS, 0, kW, 0, kW / 2 + 4, kH, kW / 2 - 4, kH},
                             x, y);
    },
    [](double x, double y) { // A
        const double bar = 19;
        return inRoundRect(x, y, 0, 0, kW, kH, 10, 10, 0, 0) &&
               !inRoundRect(x, y, kS, kS, kW - kS, bar, 3, 3, 0, 0) && !inRect(x, y, kS, bar + kS, kW - kS, kH + 1);
    },
    [](double x, double y) { // N
        return inRect(x, y, 0, 0, kS, kH) || inRect(x, y, kW - kS, 0, kW, kH) ||
               insidePolygon({0, 0, kS + 1, 0, kW, kH, kW - kS - 1, kH}, x, y);
    },
    [](double x, double y) { // E
        return inRect(x, y, 0, 0, kS, kH) || inRect(x, y, 0, 0, kW, kS) ||
               inRect(x, y, 0, (kH - kS) / 2, kW - 3, (kH + kS) / 2) || inRect(x, y, 0, kH - kS, kW, kH);
    },
};
constexpr int kLetters = sizeof(kWord) / sizeof(kWord[0]);

// Letters first .. first+count-1 of the word in logo coordinates, leaning: the top row is shifted right the most.
bool inWord(int first, int count, double x, double y) {
    if (y < 0 || y >= kH) return false;
    const double u = x - kSlant * (kH - y);
    const int i = static_cast<int>(std::floor(u / (kW + kGap)));
    if (i < 0 || i >= count) return false;
    return kWord[first + i](u - i * (kW + kGap), y);
}

// Chrome over the letter height: deep sky, white horizon, then warm ground.
const std::vector<ColourStop> kChrome = {{0, {60, 90, 210}},   {19, {190, 225, 255}}, {22, {255, 255, 255}},
                                         {23, {110, 60, 40}},  {25, {150, 80, 40}},   {44, {255, 220, 140}}};
const std::vector<ColourStop> kExtrusion = {{1, {170, 70, 190}}, {kDepth, {50, 15, 80}}};
const Rgb kOutline{14, 8, 40};
const Rgb kShade{20, 10, 50};
const Rgb kWhite{255, 255, 255};

struct Grid {
    int w, h;
    std::vector<int> v;
    Grid(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0) {}
    int get(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[static_cast<size_t>(y) * w + x]; }
    int& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
};

// Light from the top left: positive near edges that face it, negative near the
// far edges, from the slope of the coverage blurred over 5 x 5 pixels.
int edgeLight(const Grid& blurred, int x, int y) {
    return blurred.get(x + 1, y) - blurred.get(x - 1, y) + blurred.get(x, y + 1) - blurred.get(x, y - 1);
}

Grid boxBlur(const Grid& g, int radius) {
    Grid out(g.w, g.h);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            int sum = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) sum += g.get(x + dx, y + dy);
            out.at(x, y) = sum;
        }
    return out;
}

// A four-armed glint centred on (cx, cy), fading along its arms.
void glint(Canvas& c, int cx, int cy, int arm) {
    static const int kArms[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    c.set(cx, cy, kWhite);
    for (int k = 1; k <= arm; ++k)
        for (const auto& d : kArms) {
            const int x = cx + d[0] * k, y = cy + d[1] * k;
            if (c.inside(x, y)) c.at(x, y) = mix(c.at(x, y), kWhite, arm + 1 - k, arm + 1);
        }
}

} // namespace

Canvas titleLogo() { return titleLetters(0, kLetters); }

Canvas titleLetters(int first, int count) {
    first = std::clamp(first, 0, kLetters - 1);
    count = std::clamp(count, 1, kLetters - first);
    auto inLetters = [&](double x, double y) { return inWord(first, count, x, y); };
    const int faceW = static_cast<int>(std::ceil(count * kW + (count - 1) * kGap + kSlant * kH));
    const int w = faceW + kDepth + 2 * kMargin, h = static_cast<int>(kH) + kDepth + 2 * kMargin;
    Grid cover(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cover.at(x, y) = coverage(inLetters, x - kMargin, y - kMargin, kSamples);
    const Grid blurred = boxBlur(cover, 2);
    auto face = [&](int x, int y) { return cover.get(x, y) * 2 >= kFull; };

    Canvas c(w, h, Rgb{0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int depth = 0;
            for (int k = 1; k <= kDepth && depth == 0; ++k)
                if (face(x - k, y - k)) depth = k;
            Rgb under = Rgb{0, 0, 0};
            if (depth > 0) under = rampColour(kExtrusion, depth);
            c.at(x, y) = under;
            const int cov = cover.get(x, y);
            if (cov == 0) continue;
            Rgb top = rampColour(kChrome, y - kMargin);
            const int light = edgeLight(blurred, x, y); // about -200..200
            if (light > 0) top = mix(top, kWhite, std::min(light, 160), 220);
            if (light < 0) top = mix(top, kShade, std::min(-light, 160), 260);
            c.at(x, y) = mix(under, top, cov, kFull);
        }
    // A thin dark rim around the whole shape keeps it crisp against the black.
    Mask solid(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) solid.set(x, y, !(c.at(x, y) == Rgb{0, 0, 0}));
    const Mask rim = outlineOf(solid);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rim.get(x, y)) c.at(x, y) = kOutline;
    glint(c, kMargin + static_cast<int>(kSlant * kH) + 3, kMargin + 2, 4);
    glint(c, w - kDepth - 4, kMargin + static_cast<int>(kH) - 3, 3);
    return c;
}

// The two fonts, gfx/lfont.bmp (running text) and gfx/bfont.bmp (headings), in the marker-row format.
#include "assetgen.h"
#include "draw.h"
#include "glyphs.h"

namespace {

const Rgb kMarker{255, 0, 255};
// The transparent background. Every glyph colour keeps red >= 8, green >= 4 or
// blue >= 8, so none of them collapses onto it in the 16-bit 5-6-5 screen format.
const Rgb kPaper{0, 0, 0};

// Small font: ice-blue ink with a navy drop shadow, bright enough over the fire.
const std::vector<ColourStop> kSmallInk = {
    {0, {255, 255, 255}}, {2, {210, 245, 255}}, {4, {130, 205, 255}}, {6, {80, 150, 255}}, {8, {70, 110, 235}}};
const Rgb kSmallShadow{16, 12, 72};

// Big font: chrome, sky above a white horizon and warm ground below, rows of
// the tripled glyph (capitals span rows 0..20).
const std::vector<ColourStop> kBigInk = {
    {0, {70, 110, 225}},   {8, {185, 225, 255}}, {10, {255, 255, 255}}, {11, {120, 70, 40}},
    {12, {150, 85, 40}},   {20, {255, 215, 130}}, {26, {255, 170, 90}}};
const Rgb kBigOutline{40, 30, 110};

// Body of a small glyph: ink plus one column of spacing, which the shadow fills.
Canvas smallGlyph(const Mask& shape) {
    Canvas body(shape.w + 1, kGlyphRows + 1, kPaper);
    for (int y = 0; y < shape.h; ++y)
        for (int x = 0; x < shape.w; ++x)
            if (shape.get(x, y)) body.set(x + 1, y + 1, kSmallShadow);
    for (int y = 0; y < shape.h; ++y)
        for (int x = 0; x < shape.w; ++x)
            if (shape.get(x, y)) body.set(x, y, rampColour(kSmallInk, y));
    return body;
}

// The shape tripled: square corners stay square (a D must not turn into an O),
// diagonal steps are filled in smoothly, and every stem gains a column.
Mask boldTriple(const Mask& shape) {
    const Mask smooth = scale3x(shape);
    Mask out(smooth.w + 1, smooth.h);
    for (int y = 0; y < smooth.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            auto ink = [&](int sx) { return smooth.get(sx, y) || shape.get(sx / 3, y / 3); };
            out.set(x, y, (x < smooth.w && ink(x)) || (x > 0 && ink(x - 1)));
        }
    return out;
}

// Body of a big glyph: the shape tripled with rounded diagonals, lit from the
// top left, ringed by a dark outline, then one column of spacing.
Canvas bigGlyph(const Mask& shape) {
    const Mask big = boldTriple(shape);
    Mask ink(big.w + 2, big.h + 2);
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) ink.set(x + 1, y + 1, big.get(x, y));
    const Mask ring = outlineOf(ink);
    Canvas body(ink.w + 1, ink.h, kPaper);
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x) {
            if (ring.get(x, y)) body.set(x, y, kBigOutline);
            if (!ink.get(x, y)) continue;
            Rgb c = rampColour(kBigInk, y - 1);
            if (!ink.get(x, y - 1) || !ink.get(x - 1, y))
                c = mix(c, Rgb{255, 255, 255}, 1, 2);
            else if (!ink.get(x, y + 1) || !ink.get(x + 1, y))
                c = mix(c, kBigOutline, 2, 5);
            body.set(x, y, c);
        }
    return body;
}

// Lays the bodies side by side between 1-pixel marker columns in row 0. Each
// marker column stays paper below row 0: drawing copies half of it with the glyph.
Canvas markerStrip(const std::vector<Canvas>& bodies) {
    int width = 1;
    for (const Canvas& b : bodies) width += b.w + 1;
    Canvas strip(width, bodies.front().h + 1, kPaper);
    int x = 0;
    strip.at(x, 0) = kMarker;
    for (const Canvas& b : bodies) {
        for (int y = 0; y < b.h; ++y)
            for (int i = 0; i < b.w; ++i) strip.at(x + 1 + i, y + 1) = b.at(i, y);
        x += b.w + 1;
        strip.at(x, 0) = kMarker;
    }
    return strip;
}

bool writeFont(const std::string& path, const std::vector<Mask>& shapes, Canvas (*drawGlyph)(const Mask&)) {
    std::vector<Canvas> bodies;
    for (const Mask& shape : shapes) bodies.push_back(drawGlyph(shape));
    return writeBmp24(path, markerStrip(bodies));
}

} // namespace

bool writeFonts(const std::string& dir) {
    const std::vector<Mask> shapes = glyphShapes();
    if (shapes.empty()) return false;
    return writeFont(dir + "/gfx/lfont.bmp", shapes, smallGlyph) &&
           writeFont(dir + "/gfx/bfont.bmp", shapes, bigGlyph);
}

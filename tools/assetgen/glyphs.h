// The demo's letter shapes: hand-drawn 1-bit glyphs for codes 33 ("!") to 122 ("z").
#ifndef ASSETGEN_GLYPHS_H
#define ASSETGEN_GLYPHS_H

#include <vector>

#include "draw.h"

constexpr int kFirstGlyph = 33;  // "!"
constexpr int kLastGlyph = 122;  // "z"
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;
constexpr int kGlyphRows = 9;    // 7 rows of capitals above the baseline, 2 for descenders

// One mask per code from kFirstGlyph, each kGlyphRows high and as wide as the
// letter's own ink (no spacing column); empty when the tables are malformed.
std::vector<Mask> glyphShapes();

#endif

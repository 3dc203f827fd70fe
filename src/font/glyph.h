// Glyph lookup shared by measuring and drawing (internal to the font module).
#ifndef FONT_GLYPH_H
#define FONT_GLYPH_H

#include <algorithm>
#include <cstdint>

#include "font.h"

// The Edges index that ends the marker run just left of c's glyph, or -1 when
// c is blank. Besides the codes the image has no glyph for (1..32, and indices
// past LastColumn), a code whose right-hand run was never found is blank too:
// drawing it would read Edges entries that fontLoad did not set. RunCount is
// clamped to what Edges holds, should a record be filled in by hand.
inline int fontGlyphIndex(const Font* font, unsigned char c) {
    const int i = 2 * (c - 33) + 1;
    if (c == 32 || i < 0 || i > font->LastColumn) return -1;
    if (i + 2 >= 2 * std::clamp(font->RunCount, 0, int(kFontMaxRuns))) return -1;
    return i;
}

// Edges arithmetic is done in 64 bits, so no entry's value can overflow it.
inline int64_t fontEdgeSpan(const Font* font, int from, int to) {
    return int64_t{font->Edges[to]} - font->Edges[from];
}

// The advance of a blank: the body width of "!", or 0 when the image lacks it.
inline int64_t fontSpaceWidth(const Font* font) {
    return font->RunCount >= 2 ? fontEdgeSpan(font, 1, 2) : 0;
}

inline int64_t fontAdvance(const Font* font, unsigned char c) {
    const int i = fontGlyphIndex(font, c);
    return i < 0 ? fontSpaceWidth(font) : fontEdgeSpan(font, i, i + 1);
}

#endif

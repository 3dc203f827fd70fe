// Glyph lookup shared by measuring and drawing (internal to the font module).
#ifndef FONT_GLYPH_H
#define FONT_GLYPH_H

#include "font.h"

// The Edges index that ends the marker run just left of c's glyph, or -1 when
// c is blank. Besides the codes the image has no glyph for (1..32, and indices
// past LastColumn), a code whose right-hand run was never found is blank too:
// drawing it would read Edges entries that fontLoad did not set.
inline int fontGlyphIndex(const Font* font, unsigned char c) {
    const int i = 2 * (c - 33) + 1;
    if (c == 32 || i < 0 || i > font->LastColumn) return -1;
    if (i + 2 >= 2 * font->RunCount) return -1;
    return i;
}

// The advance of a blank: the body width of "!", or 0 when the image lacks it.
inline int fontSpaceWidth(const Font* font) {
    return font->RunCount >= 2 ? font->Edges[2] - font->Edges[1] : 0;
}

inline int fontAdvance(const Font* font, unsigned char c) {
    const int i = fontGlyphIndex(font, c);
    return i < 0 ? fontSpaceWidth(font) : font->Edges[i + 1] - font->Edges[i];
}

#endif

// Drawing strings glyph by glyph with keyed blits, at a pen position or centred.
#include "font.h"

#include "glyph.h"

void fontPutString(SDL_Surface* dest, const Font* font, int x, int y, const char* text) {
    if (!text) return;
    const int height = font->Surface->h - 1; // row 0, the marker row, is never copied
    int pen = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (pen > dest->w) break; // a pen equal to w still draws
        const int i = fontGlyphIndex(font, *c);
        if (i < 0) {
            pen += fontSpaceWidth(font);
            continue;
        }
        // From the middle of the left marker run to the middle of the right one.
        const int srcX = (font->Edges[i - 1] + font->Edges[i]) / 2;
        const int width = (font->Edges[i + 1] + font->Edges[i + 2]) / 2 - srcX;
        // Deliberately in float with truncation: an odd left run shifts by
        // (d+1)/2 at non-negative pens and by (d-1)/2 left of the surface.
        const float d = static_cast<float>(font->Edges[i] - font->Edges[i - 1]);
        const int dstX = static_cast<int>(static_cast<float>(pen) + d * -0.5f);

        SDL_Rect from = {static_cast<Sint16>(srcX), 1, static_cast<Uint16>(width),
                         static_cast<Uint16>(height)};
        SDL_Rect to = {static_cast<Sint16>(dstX), static_cast<Sint16>(y), static_cast<Uint16>(width),
                       static_cast<Uint16>(height)};
        SDL_BlitSurface(font->Surface, &from, dest, &to); // clips; a refused blit still advances
        pen += font->Edges[i + 1] - font->Edges[i];
    }
}

void fontPutCentered(SDL_Surface* dest, const Font* font, int y, const char* text) {
    fontPutString(dest, font, dest->w / 2 - fontTextWidth(font, text) / 2, y, text);
}

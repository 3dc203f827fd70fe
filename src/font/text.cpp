// Drawing strings glyph by glyph with keyed blits, at a pen position or centred.
#include <algorithm>
#include <cstdint>

#include "font.h"
#include "glyph.h"

namespace {

// The pen travels in 64 bits and is held inside +-2^62, far beyond any
// surface, so neither a far-off start nor a long string can overflow it.
constexpr int64_t kPenLimit = int64_t{1} << 62;

// Where the glyph's left edge lands: pen - d/2 computed deliberately in float
// and truncated, so an odd left run shifts by (d+1)/2 at non-negative pens
// and by (d-1)/2 left of the surface. False when the sum is outside int's
// range, where the cast would be undefined; such a glyph is far off anyway.
bool glyphLeft(int64_t pen, int64_t d, int64_t& left) {
    const float at = static_cast<float>(pen) + static_cast<float>(d) * -0.5f;
    if (!(at >= -2147483648.0f && at < 2147483648.0f)) return false;
    left = static_cast<int>(at);
    return true;
}

// SDL_Rect keeps 16 bits, so a glyph far off the surface would wrap back
// onto it; one wholly outside is not blitted at all, which is what the
// clipped blit would have drawn of it.
bool glyphShows(const SDL_Surface* dest, int64_t x, int64_t y, int64_t w, int64_t h) {
    return x < dest->w && y < dest->h && x + w > 0 && y + h > 0;
}

} // namespace

void fontPutString(SDL_Surface* dest, const Font* font, int x, int y, const char* text) {
    if (!dest || !font || !font->Surface || !text) return;
    const int height = font->Surface->h - 1; // row 0, the marker row, is never copied
    int64_t pen = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (pen > dest->w) break; // a pen equal to w still draws
        const int i = fontGlyphIndex(font, *c);
        if (i < 0) {
            pen = std::clamp(pen + fontSpaceWidth(font), -kPenLimit, kPenLimit);
            continue;
        }
        // From the middle of the left marker run to the middle of the right one.
        const int64_t srcX = (int64_t{font->Edges[i - 1]} + font->Edges[i]) / 2;
        const int64_t width = (int64_t{font->Edges[i + 1]} + font->Edges[i + 2]) / 2 - srcX;
        int64_t dstX;
        if (glyphLeft(pen, fontEdgeSpan(font, i - 1, i), dstX) &&
            glyphShows(dest, dstX, y, width, height)) {
            SDL_Rect from = {static_cast<Sint16>(srcX), 1, static_cast<Uint16>(width),
                             static_cast<Uint16>(height)};
            SDL_Rect to = {static_cast<Sint16>(dstX), static_cast<Sint16>(y),
                           static_cast<Uint16>(width), static_cast<Uint16>(height)};
            SDL_BlitSurface(font->Surface, &from, dest, &to); // clips; a refused blit still advances
        }
        pen = std::clamp(pen + fontEdgeSpan(font, i, i + 1), -kPenLimit, kPenLimit);
    }
}

void fontPutCentered(SDL_Surface* dest, const Font* font, int y, const char* text) {
    if (!dest) return;
    fontPutString(dest, font, dest->w / 2 - fontTextWidth(font, text) / 2, y, text);
}

// Font loading (marker-row scan), metrics and release.
#include "font.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "glyph.h"

// No row is asked for but 0 and h - 1; any other row gives the "no value"
// that an unknown pixel size gives, rather than a read outside the image.
Uint32 GetPixel(SDL_Surface* Surface, int X, int Y) {
    assert(X>=0);
    assert(X<Surface->w);
    if (Y < 0 || Y >= Surface->h) return 0xFFFFFFFFu;
    const SDL_PixelFormat* fmt = Surface->format;
    const Uint8* p = static_cast<const Uint8*>(Surface->pixels) + std::ptrdiff_t(Y) * Surface->pitch +
                     std::ptrdiff_t(X) * fmt->BytesPerPixel;
    switch (fmt->BytesPerPixel) {
    case 1: return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return SDL_MapRGB(Surface->format, p[fmt->Rshift / 8], p[fmt->Gshift / 8], p[fmt->Bshift / 8]);
    case 4: {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0xFFFFFFFFu;
    }
}

// Records the marker runs of row 0. Runs past kFontMaxRuns are scanned but not
// stored, so a crowded strip cannot overflow Edges; their glyphs stay blank.
static void scanMarkers(Font* font, Uint32 marker) {
    SDL_Surface* s = font->Surface;
    int x = 0;
    int n = 0;
    while (x < s->w) {
        if (GetPixel(s, x, 0) == marker) {
            const int start = x;
            while (x < s->w && GetPixel(s, x, 0) == marker) ++x;
            if (n < 2 * kFontMaxRuns) {
                font->Edges[n] = start;
                font->Edges[n + 1] = x;
                n += 2;
            }
        }
        ++x; // after a run: skips the column that ended it
    }
    font->LastColumn = x - 1;
    font->RunCount = n / 2;
}

Font* fontLoad(SDL_Surface* Surface) {
    if (!Surface || Surface->w <= 0 || Surface->h <= 0) return nullptr;
    Font* font = static_cast<Font*>(std::calloc(1, sizeof(Font)));
    if (!font) return nullptr;
    font->Surface = Surface;

    SDL_LockSurface(Surface);
    scanMarkers(font, SDL_MapRGB(Surface->format, 255, 0, 255));
    const Uint32 key = GetPixel(Surface, 0, Surface->h - 1); // bottom-left: the background
    SDL_UnlockSurface(Surface);

    SDL_SetColorKey(Surface, SDL_SRCCOLORKEY, key);
    return font;
}

void fontFree(Font* font) {
    if (!font) return;
    SDL_FreeSurface(font->Surface);
    std::free(font);
}

// The sum saturates: a string of millions of wide glyphs measures INT_MAX
// (or INT_MIN, for a record filled in by hand) rather than wrapping.
int fontTextWidth(const Font* font, const char* text) {
    if (!font || !text) return 0;
    int64_t width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        width += fontAdvance(font, *c); // each advance fits in 33 bits
        width = std::clamp<int64_t>(width, INT_MIN, INT_MAX);
    }
    return static_cast<int>(width);
}

int fontTextHeight(const Font* font) { return font && font->Surface ? font->Surface->h - 1 : 0; }

// font: proportional bitmap fonts whose glyph boundaries are marked in the image's top row.
//
// A font image holds glyphs for codes 33 ("!") upward, side by side. Row 0 is
// the marker row: maximal runs of magenta (255, 0, 255) pixels separate the
// glyphs, glyph k lying between run k and run k + 1. Rows 1..h-1 hold the
// pixels; the bottom-left pixel's value is the transparent background.
//
//   Font* f = fontLoad(gfxLoadImage("gfx/lfont.bmp")); // takes the surface
//   fontPutString(screen, f, x, y, "Hello");           // y is the glyphs' top row
//   fontPutCentered(screen, f, y, "Hello");
//   fontFree(f);                                       // frees the surface too
//
// Characters with no glyph in the image (codes 1..32, codes past the last run)
// are blank: they draw nothing and advance by the width of "!". Neither
// surface may be locked while drawing. Any pen, position and string length
// is safe: glyphs are drawn where they land or not at all, widths saturate at
// INT_MAX, and a null font or surface draws nothing and measures 0. Nothing
// here prints or exits.
#ifndef FONT_H
#define FONT_H

#include <SDL.h>

enum { kFontMaxRuns = 256 }; // Edges holds two entries per marker run

struct Font {
    SDL_Surface* Surface; // owned: the font image in display format, colour-keyed
    int Edges[2 * kFontMaxRuns]; // 2k: first column of run k; 2k+1: first column after it
    int LastColumn;       // where the marker scan stopped, minus one: w-1, or w
    int RunCount;         // runs stored in Edges; entries past 2*RunCount are never read
};

// Column reader used by the marker scan; the caller holds the surface lock.
Uint32 GetPixel(SDL_Surface* Surface, int X, int Y);

// Takes ownership of Surface and returns the font, or null (and takes nothing)
// for a null surface, an image with no pixels, or a failed allocation.
Font* fontLoad(SDL_Surface* Surface);
void fontFree(Font* font);
int fontTextWidth(const Font* font, const char* text);
int fontTextHeight(const Font* font);

void fontPutString(SDL_Surface* dest, const Font* font, int x, int y, const char* text);
void fontPutCentered(SDL_Surface* dest, const Font* font, int y, const char* text);

#endif

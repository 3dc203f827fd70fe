// column_draw: paints a block of a column-major cell field through a 256-entry palette into a surface.
//
// The effects keep their fields column after column (cell (x, y) at
// x * stride + y) while surfaces are stored row after row; this is the one
// place that bridges the two. The bytes written are exactly those that
// gfxPutPixelRaw would write for each cell, for 1- to 4-byte pixels (other
// sizes: nothing). Cell values index the palette modulo 256, so a value
// outside 0..255 can never read past the palette. No clipping and no locking:
// the caller keeps the block inside the surface.
#ifndef COLUMN_DRAW_H
#define COLUMN_DRAW_H

#include <SDL.h>

#if defined(__GNUC__) && defined(__x86_64__)
#define EFFECTS_WIDE 1 // AVX2 and AVX-512 forms of the hot loops, chosen at run time
#define EFFECTS_AVX2_TARGET __attribute__((target("avx2,bmi")))
#define EFFECTS_WIDE_TARGET __attribute__((target("avx512f,avx512bw")))
#ifdef __clang__
#define EFFECTS_NO_VECTORIZE // clang has no per-function switch; only the fuzz build uses it
#else
#define EFFECTS_NO_VECTORIZE __attribute__((optimize("no-tree-vectorize")))
#endif
#endif

// On ARM (the handheld) the 16-bit drawing stores two pixels as one word
// where the row is word aligned: its write buffer drains to SDRAM a store at
// a time, so a halfword costs what a word does.
#if defined(__arm__) && !defined(__thumb__) && SDL_BYTEORDER == SDL_LIL_ENDIAN
#define EFFECTS_ARM 1
#endif


// On x86-64 the fire's spread, the bob aging and the drawing into 16-bit
// surfaces take AVX2 or AVX-512 forms, chosen at run time, that give the same
// bytes. On ARM (the handheld) the drawing into 16-bit surfaces and the
// fire's spread have forms of their own, always in use; everything else runs
// the plain forms there. A cap holds the
// forms to a lower level on a processor that has more, so that every level is
// tested and measured: effectsCapLevel(), or the environment variable
// ZORVANE_EFFECTS=plain|avx2|avx512 read at the first drawing.
enum class EffectsLevel { Plain, Avx2, Avx512 };
EffectsLevel effectsBestLevel(); // the best this processor has
void effectsCapLevel(EffectsLevel cap);
EffectsLevel effectsLevel(); // in use: the best, held to the cap
const char* effectsLevelName(EffectsLevel level); // "plain", "avx2", "avx512"

// Callers that draw a field a few columns at a time (to draw each column
// while still in cache) pass this many: the wide form works on 8 columns.
constexpr int kColumnDrawGroup = 8;

// A palette made ready, once, for every block drawn with the same colours
// (the fire draws 8 columns at a time, the bob trails only their warm
// blocks): the AVX2 form looks pixels up in four tables of shifted words,
// the AVX-512 form in the entries' low halves. It is made at the level in
// use at the time, and keeps a pointer to palette, which must outlive it
// unchanged.
class ColumnPalette {
public:
    explicit ColumnPalette(const Uint32* palette);
    ColumnPalette(const ColumnPalette&) = delete;
    ColumnPalette& operator=(const ColumnPalette&) = delete;

private:
    friend void drawColumns(SDL_Surface*, int, int, int, int, const Sint32*, int, const ColumnPalette&);
    EffectsLevel level;
    const Uint32* entries;
#ifdef EFFECTS_WIDE
    alignas(64) Uint64 quads[4][256]; // AVX2: entry k of table j is the entry's low half << 16j
    alignas(64) Uint16 words[256];    // AVX-512
#endif
#ifdef EFFECTS_ARM
    Uint32 halves[256]; // the entries' low halves, what a 16-bit pixel stores, as words (no halfword
                        // load on ARMv4 scales its index)
#endif
};

// Draws columns x0 .. x0+columns-1, rows y0 .. y0+rows-1 of s; column c of the
// block reads cells field[c * stride + 0 .. rows-1].
void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const ColumnPalette& palette);
// The same with a palette made for this block alone.
void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const Uint32* palette);

// Sets every pixel of the same block to value, byte for byte as drawColumns
// stores a cell whose palette entry is value.
void fillColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, Uint32 value);

#endif

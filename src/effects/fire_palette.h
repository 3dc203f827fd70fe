// fire_palette: the palette file's reading rules, on any stream (internal to the effects).
#ifndef FIRE_PALETTE_H
#define FIRE_PALETTE_H

#include <SDL.h>

#include <cstddef>

// A palette line holds one number; a longer line than this is no palette's,
// and reading stops at it as at a read error (the entries before it stay).
constexpr std::size_t kPaletteMaxLineBytes = 4096;

// Line k of the stream gives entry k of palette (256 entries) by strtol's
// base-10 rules, saturated to 32 bits; the test for the end comes before each
// line, so a last line feed earns one more (empty) line, giving 0. Lines past
// the 256th are never read, so at most 256 lines of kPaletteMaxLineBytes are.
void readPaletteLines(SDL_RWops* in, Sint32* palette);

#endif

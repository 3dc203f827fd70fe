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

// Draws columns x0 .. x0+columns-1, rows y0 .. y0+rows-1 of s; column c of the
// block reads cells field[c * stride + 0 .. rows-1].
void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const Uint32* palette);

#endif

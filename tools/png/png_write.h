// png_write: saves SDL surfaces (any pixel format) as 24-bit RGB PNG files, for tests and tools.
#ifndef PNG_WRITE_H
#define PNG_WRITE_H

#include <SDL.h>

#include <cstdio>

// Writes s as an RGB PNG, scaled up by an integer factor with nearest
// neighbour (1 keeps the size). False, with SDL_GetError() set, on failure.
bool pngWriteSurface(SDL_Surface* s, const char* path, int scale = 1);

// The same into an open stream, flushed but left open. A failed write sets
// SDL_GetError() to its own cause (strerror of errno, "No space left on device").
// With a canvas (canvasW, canvasH > 0) the scaled picture sits centred on
// black in an image of that size (its margins' odd pixel on the right and at
// the bottom); a canvas smaller than the scaled picture is refused.
bool pngWriteStream(SDL_Surface* s, FILE* file, int scale = 1, int canvasW = 0, int canvasH = 0);

#endif

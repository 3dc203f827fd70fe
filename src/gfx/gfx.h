// gfx: the surface toolkit, plain free functions over SDL 1.2 surfaces.
//
// Pixel access (pixel.cpp) reads and writes single pixels of any pixel size
// (1 to 4 bytes). Callers keep x in 0..w-1 and y in 0..h-1; a point outside
// (or a null surface) is only guarded against: nothing written, 0 read.
// Values passed to the "Raw" functions are already in the surface's pixel
// format (as SDL_MapRGB returns them). None of the pixel functions locks; work
// on a surface for which SDL_MUSTLOCK holds is bracketed by gfxLockIfNeeded /
// gfxUnlockIfNeeded.
//
// Images (image.cpp) load BMP files converted to the display format, so a
// video mode must be set first; a file that cannot be read gives null. Only
// regular files are opened (file.cpp), and a BMP that declares more than
// 4096 pixels on a side or 16 M pixels is refused before it is read
// ("image too large (W×H)" in SDL_GetError). Fills and blits are thin
// wrappers over SDL_FillRect / SDL_UpperBlit and return SDL's result.
//
// Lines and circles (shapes.cpp), colour filters (filters.cpp) and transforms
// (transform.cpp) complete the toolkit; the demo itself does not call them.
// Lines and circles skip points that fall outside the surface. Surfaces made
// by gfxMirror, gfxCrop and gfxRotate belong to the caller (SDL_FreeSurface).
//
// The clock (clock.cpp) is the one place the demo and its effects read the
// millisecond time from: SDL_GetTicks() normally, a virtual clock in tests
// and in the capture tool.
//
// Nothing here prints or exits; failure is a return value.
#ifndef GFX_H
#define GFX_H

#include <SDL.h>

// --- clock -------------------------------------------------------------------
using GfxClockSource = Uint32 (*)();
Uint32 gfxTicks();                          // milliseconds, from the current source
void gfxSetClockSource(GfxClockSource src); // null restores SDL_GetTicks

// --- pixel access ------------------------------------------------------------
void gfxLockIfNeeded(SDL_Surface* s);
void gfxUnlockIfNeeded(SDL_Surface* s);
Uint32 gfxMapRGB(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b);
void gfxPutPixel(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b);
void gfxPutPixelRaw(SDL_Surface* s, int x, int y, Uint32 value);
Uint32 gfxGetPixel(SDL_Surface* s, int x, int y);

// --- files, images, fills, blits --------------------------------------------
// A regular file opened for reading (never blocks on a FIFO or a device), or
// null with the reason in SDL_GetError ("not a regular file", or the system's).
SDL_RWops* gfxOpenFile(const char* path);
// The BMP in the file's own pixel format, its declared size checked first.
SDL_Surface* gfxLoadBMP(const char* path);
SDL_Surface* gfxLoadImage(const char* path);
SDL_Surface* gfxLoadImageKeyed(const char* path, Uint8 r, Uint8 g, Uint8 b);
int gfxFill(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b);
int gfxFillRect(SDL_Surface* s, int x, int y, int w, int h, Uint32 value);
int gfxBlitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y);
// Note the order: destination position, then size, then source position.
int gfxBlitRect(SDL_Surface* src, SDL_Surface* dst, int dstX, int dstY, int w, int h, int srcX,
                int srcY);
int gfxCopyRect(SDL_Surface* src, SDL_Surface* dst, int x, int y, int w, int h);

// --- lines and circles -------------------------------------------------------
void gfxDrawLine(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint8 r, Uint8 g, Uint8 b);
void gfxDrawLineRaw(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint32 value);
void gfxDrawCircle(SDL_Surface* s, int radius, int cx, int cy, Uint8 r, Uint8 g, Uint8 b);
void gfxDrawCircleRaw(SDL_Surface* s, int radius, int cx, int cy, Uint32 value);

// --- whole-surface colour filters (each returns the surface it was given) ----
SDL_Surface* gfxInvert(SDL_Surface* s);
SDL_Surface* gfxDivide(SDL_Surface* s, unsigned divisor);
SDL_Surface* gfxMultiply(SDL_Surface* s, int factor);
SDL_Surface* gfxGreyscale(SDL_Surface* s);
SDL_Surface* gfxChannelFilter(SDL_Surface* s, int mode);
SDL_Surface* gfxReplaceColor(SDL_Surface* s, Uint32 from, Uint32 to);

// --- transforms (new surfaces, owned by the caller) --------------------------
extern const float gfxSinTable[360];
extern const float gfxCosTable[360];
SDL_Surface* gfxMirror(SDL_Surface* src, int mode); // 4: left-right, 3: upside down
SDL_Surface* gfxCrop(SDL_Surface* src, int x, int y, int w, int h); // null for a negative size
// Clockwise, on a pure green background, in the source's format. Any angle is
// taken modulo 360; whole quarter turns are exact. The result may be empty
// (0 wide) when truncation leaves no column, as for 1x1 at 1 degree.
SDL_Surface* gfxRotate(SDL_Surface* src, int degrees);

#endif

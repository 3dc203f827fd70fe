// BMP loading into the display format, whole-surface and rectangle fills, blits.
#include "gfx.h"

// A file that cannot be opened never reaches the BMP reader; SDL_GetError() says why.
static SDL_Surface* loadBMP(const char* path) {
    SDL_RWops* stream = SDL_RWFromFile(path, "rb");
    return stream ? SDL_LoadBMP_RW(stream, 1) : nullptr; // 1: the reader closes the stream
}

static SDL_Surface* toDisplayFormat(SDL_Surface* loaded) {
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

SDL_Surface* gfxLoadImage(const char* path) {
    SDL_Surface* loaded = loadBMP(path);
    if (!loaded) return nullptr;
    return toDisplayFormat(loaded);
}

SDL_Surface* gfxLoadImageKeyed(const char* path, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* loaded = loadBMP(path);
    if (!loaded) return nullptr;
    // The key is mapped on the file's own format (nearest entry for a palette
    // image) and carried over by the conversion. No RLE: callers read pixels.
    SDL_SetColorKey(loaded, SDL_SRCCOLORKEY, SDL_MapRGB(loaded->format, r, g, b));
    return toDisplayFormat(loaded);
}

int gfxFill(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
    return SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
}

// SDL_Rect holds Sint16 / Uint16: only the low 16 bits of each argument count.
static SDL_Rect rect(int x, int y, int w, int h) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

int gfxFillRect(SDL_Surface* s, int x, int y, int w, int h, Uint32 value) {
    SDL_Rect r = rect(x, y, w, h);
    return SDL_FillRect(s, &r, value);
}

int gfxBlitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    SDL_Rect to = rect(x, y, 0, 0); // w and h are filled in by SDL
    return SDL_UpperBlit(src, nullptr, dst, &to);
}

int gfxBlitRect(SDL_Surface* src, SDL_Surface* dst, int dstX, int dstY, int w, int h, int srcX,
                int srcY) {
    SDL_Rect from = rect(srcX, srcY, w, h);
    SDL_Rect to = rect(dstX, dstY, 0, 0);
    return SDL_UpperBlit(src, &from, dst, &to);
}

int gfxCopyRect(SDL_Surface* src, SDL_Surface* dst, int x, int y, int w, int h) {
    SDL_Rect from = rect(x, y, w, h);
    SDL_Rect to = rect(x, y, 0, 0);
    return SDL_UpperBlit(src, &from, dst, &to);
}

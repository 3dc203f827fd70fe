// Single-pixel reads and writes for 1- to 4-byte surfaces, and the lock guard.
#include "gfx.h"

#include <cstddef>
#include <cstring>

// Null outside the surface: callers keep to it, so this is only a guard, and
// it costs two unsigned compares per pixel.
static Uint8* pixelAddress(SDL_Surface* s, int x, int y) {
    if (!s || !s->pixels || unsigned(x) >= unsigned(s->w) || unsigned(y) >= unsigned(s->h))
        return nullptr;
    return static_cast<Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch +
           std::ptrdiff_t(x) * s->format->BytesPerPixel;
}

void gfxLockIfNeeded(SDL_Surface* s) {
    if (s && SDL_MUSTLOCK(s)) SDL_LockSurface(s);
}

void gfxUnlockIfNeeded(SDL_Surface* s) {
    if (s && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

Uint32 gfxMapRGB(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
    return s ? SDL_MapRGB(s->format, r, g, b) : 0;
}

void gfxPutPixel(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    if (!s) return;
    gfxPutPixelRaw(s, x, y, SDL_MapRGB(s->format, r, g, b));
}

void gfxPutPixelRaw(SDL_Surface* s, int x, int y, Uint32 value) {
    Uint8* p = pixelAddress(s, x, y);
    if (!p) return;
    switch (s->format->BytesPerPixel) {
    case 1: *p = static_cast<Uint8>(value); break;
    case 2: {
        Uint16 v = static_cast<Uint16>(value);
        std::memcpy(p, &v, 2); // machine byte order; memcpy keeps odd pitches legal
        break;
    }
    case 3: // least significant byte first, whatever the machine's byte order
        p[0] = static_cast<Uint8>(value);
        p[1] = static_cast<Uint8>(value >> 8);
        p[2] = static_cast<Uint8>(value >> 16);
        break;
    case 4: std::memcpy(p, &value, 4); break;
    default: break;
    }
}

Uint32 gfxGetPixel(SDL_Surface* s, int x, int y) {
    const Uint8* p = pixelAddress(s, x, y);
    if (!p) return 0;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return p[0] | p[1] << 8 | p[2] << 16;
    case 4: {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0;
    }
}

// screen_hash: the hash every frame comparison across platforms uses (framehash, the browser build).
//
// 64-bit FNV-1a over the visible pixels of a 16-bit surface, row by row, each
// pixel as its two bytes in little-endian order, so the pitch's padding and
// the host's byte order do not matter.
#ifndef SCREEN_HASH_H
#define SCREEN_HASH_H

#include <SDL.h>

#include <cstdint>
#include <cstring>

inline uint64_t screenHash(const SDL_Surface* s) {
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint16 v;
            std::memcpy(&v, row + 2 * x, 2);
            const Uint8 bytes[2] = {static_cast<Uint8>(v & 0xFF), static_cast<Uint8>(v >> 8)};
            for (Uint8 b : bytes) {
                h ^= b;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

#endif

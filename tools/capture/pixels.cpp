// Screen pixels to rgb24 through a table, with exactly the colours SDL_GetRGB (and so the PNG writer) gives.
#include "capture.h"
#include "gfx.h"

RgbConverter::RgbConverter(const SDL_PixelFormat* format) {
    if (format->BytesPerPixel != 2) return;
    // SDL widens each 5- or 6-bit channel with its own rule: asking it for
    // every value keeps the frames identical to the PNGs, whatever that rule is.
    table_.resize(65536);
    for (Uint32 v = 0; v < 65536; ++v) {
        Uint8 r, g, b;
        SDL_GetRGB(v, const_cast<SDL_PixelFormat*>(format), &r, &g, &b);
        table_[v] = Uint32(r) << 16 | Uint32(g) << 8 | b;
    }
}

void RgbConverter::convert(SDL_Surface* frame, Uint8* rgb) const {
    gfxLockIfNeeded(frame);
    for (int y = 0; y < frame->h; ++y) {
        if (table_.empty()) {
            for (int x = 0; x < frame->w; ++x, rgb += 3)
                SDL_GetRGB(gfxGetPixel(frame, x, y), frame->format, &rgb[0], &rgb[1], &rgb[2]);
            continue;
        }
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(frame->pixels) + y * frame->pitch);
        for (int x = 0; x < frame->w; ++x, rgb += 3) {
            const Uint32 c = table_[row[x]];
            rgb[0] = Uint8(c >> 16);
            rgb[1] = Uint8(c >> 8);
            rgb[2] = Uint8(c);
        }
    }
    gfxUnlockIfNeeded(frame);
}

// BMP loading into the display format, whole-surface and rectangle fills, blits.
#include "gfx.h"

#include <cstdio>

namespace {

// Larger than any picture the demo can use: refused before SDL's reader
// allocates what the header declares (a 54-byte file can ask for gigabytes).
constexpr Sint64 kMaxImageSide = 4096;
constexpr Sint64 kMaxImagePixels = Sint64(16) << 20;

Uint32 le16(const Uint8* p) { return p[0] | p[1] << 8; }
Uint32 le32(const Uint8* p) { return le16(p) | le16(p + 2) << 16; }

// Reads the size the header declares, as SDL's reader will: 16-bit fields in
// the old 12-byte header, 32-bit ones (a negative height is a top-down
// picture) in every later one. A file that ends inside these fields still
// reaches SDL's reader, which takes the missing bytes as 0 and allocates
// what the rest says, so they are read as 0 here too. The stream is left
// where it was; a file that is no BMP is left for SDL to refuse in its words.
bool declaredSizeFits(SDL_RWops* in) {
    Uint8 h[26] = {}; // file header (14 bytes), header size, width, height
    const int start = SDL_RWtell(in);
    const int got = SDL_RWread(in, h, 1, sizeof h);
    SDL_RWseek(in, start, RW_SEEK_SET);
    if (got < 2 || h[0] != 'B' || h[1] != 'M') return true;
    Sint64 w, rows;
    if (le32(h + 14) == 12) {
        w = le16(h + 18);
        rows = le16(h + 20);
    } else {
        w = Sint32(le32(h + 18));
        rows = Sint32(le32(h + 22));
        if (rows < 0) rows = -rows;
    }
    if (w <= kMaxImageSide && rows <= kMaxImageSide && w * rows <= kMaxImagePixels) return true;
    char reason[64];
    std::snprintf(reason, sizeof reason, "image too large (%lld\u00d7%lld)",
                  static_cast<long long>(w), static_cast<long long>(rows));
    SDL_SetError("%s", reason);
    return false;
}

} // namespace

SDL_Surface* gfxLoadBMP(const char* path) {
    SDL_RWops* in = gfxOpenFile(path);
    if (!in) return nullptr;
    if (!declaredSizeFits(in)) {
        SDL_RWclose(in);
        return nullptr;
    }
    return SDL_LoadBMP_RW(in, 1); // 1: the reader closes the stream
}

static SDL_Surface* toDisplayFormat(SDL_Surface* loaded) {
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

SDL_Surface* gfxLoadImage(const char* path) {
    SDL_Surface* loaded = gfxLoadBMP(path);
    if (!loaded) return nullptr;
    return toDisplayFormat(loaded);
}

SDL_Surface* gfxLoadImageKeyed(const char* path, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* loaded = gfxLoadBMP(path);
    if (!loaded) return nullptr;
    // The key is mapped on the file's own format (nearest entry for a palette
    // image) and carried over by the conversion. No RLE: callers read pixels.
    SDL_SetColorKey(loaded, SDL_SRCCOLORKEY, SDL_MapRGB(loaded->format, r, g, b));
    return toDisplayFormat(loaded);
}

// What SDL gives for a surface it refuses.
static int noSurface() {
    SDL_SetError("no surface");
    return -1;
}

int gfxFill(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
    if (!s) return noSurface();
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
    if (!s) return noSurface();
    SDL_Rect r = rect(x, y, w, h);
    return SDL_FillRect(s, &r, value);
}

int gfxBlitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    if (!src || !dst) return noSurface();
    SDL_Rect to = rect(x, y, 0, 0); // w and h are filled in by SDL
    return SDL_UpperBlit(src, nullptr, dst, &to);
}

int gfxBlitRect(SDL_Surface* src, SDL_Surface* dst, int dstX, int dstY, int w, int h, int srcX,
                int srcY) {
    if (!src || !dst) return noSurface();
    SDL_Rect from = rect(srcX, srcY, w, h);
    SDL_Rect to = rect(dstX, dstY, 0, 0);
    return SDL_UpperBlit(src, &from, dst, &to);
}

int gfxCopyRect(SDL_Surface* src, SDL_Surface* dst, int x, int y, int w, int h) {
    if (!src || !dst) return noSurface();
    SDL_Rect from = rect(x, y, w, h);
    SDL_Rect to = rect(x, y, 0, 0);
    return SDL_UpperBlit(src, &from, dst, &to);
}

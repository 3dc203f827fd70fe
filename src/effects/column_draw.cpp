// Column-major fields drawn into row-major surfaces, four columns per pass over the rows.
#include "column_draw.h"

#include <cstring>

namespace {

// One pixel, byte for byte as gfxPutPixelRaw stores it.
template <int Bpp> inline void storePixel(Uint8* p, Uint32 value);
template <> inline void storePixel<1>(Uint8* p, Uint32 value) { *p = static_cast<Uint8>(value); }
template <> inline void storePixel<2>(Uint8* p, Uint32 value) {
    const Uint16 v = static_cast<Uint16>(value);
    std::memcpy(p, &v, 2);
}
template <> inline void storePixel<3>(Uint8* p, Uint32 value) { // least significant byte first
    p[0] = static_cast<Uint8>(value);
    p[1] = static_cast<Uint8>(value >> 8);
    p[2] = static_cast<Uint8>(value >> 16);
}
template <> inline void storePixel<4>(Uint8* p, Uint32 value) { std::memcpy(p, &value, 4); }

// Four neighbouring pixels of one row. On the 16-bit screen they go out as
// one 8-byte store, the words ordered as the machine stores a Uint16 array.
template <int Bpp> inline void storeFour(Uint8* p, Uint32 v0, Uint32 v1, Uint32 v2, Uint32 v3) {
    storePixel<Bpp>(p, v0);
    storePixel<Bpp>(p + Bpp, v1);
    storePixel<Bpp>(p + 2 * Bpp, v2);
    storePixel<Bpp>(p + 3 * Bpp, v3);
}
template <> inline void storeFour<2>(Uint8* p, Uint32 v0, Uint32 v1, Uint32 v2, Uint32 v3) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint64 w = Uint64(Uint16(v0)) | Uint64(Uint16(v1)) << 16 | Uint64(Uint16(v2)) << 32 |
                     Uint64(Uint16(v3)) << 48;
#else
    const Uint64 w = Uint64(Uint16(v3)) | Uint64(Uint16(v2)) << 16 | Uint64(Uint16(v1)) << 32 |
                     Uint64(Uint16(v0)) << 48;
#endif
    std::memcpy(p, &w, 8);
}

// Four columns per pass over the rows: the field is read down four columns
// at once and the surface a row at a time, a few bytes per row.
template <int Bpp>
void drawBlock(Uint8* dst, int pitch, int columns, int rows, const Sint32* field, int stride,
               const Uint32* palette) {
    int c = 0;
    for (; c + 4 <= columns; c += 4) {
        const Sint32* c0 = field + c * stride;
        const Sint32* c1 = c0 + stride;
        const Sint32* c2 = c1 + stride;
        const Sint32* c3 = c2 + stride;
        Uint8* p = dst + c * Bpp;
        for (int y = 0; y < rows; ++y, p += pitch)
            storeFour<Bpp>(p, palette[c0[y] & 255], palette[c1[y] & 255], palette[c2[y] & 255],
                           palette[c3[y] & 255]);
    }
    for (; c < columns; ++c) {
        const Sint32* col = field + c * stride;
        Uint8* p = dst + c * Bpp;
        for (int y = 0; y < rows; ++y, p += pitch) storePixel<Bpp>(p, palette[col[y] & 255]);
    }
}

} // namespace

void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const Uint32* palette) {
    const int bpp = s->format->BytesPerPixel;
    Uint8* dst = static_cast<Uint8*>(s->pixels) + y0 * s->pitch + x0 * bpp;
    switch (bpp) {
    case 1: drawBlock<1>(dst, s->pitch, columns, rows, field, stride, palette); break;
    case 2: drawBlock<2>(dst, s->pitch, columns, rows, field, stride, palette); break;
    case 3: drawBlock<3>(dst, s->pitch, columns, rows, field, stride, palette); break;
    case 4: drawBlock<4>(dst, s->pitch, columns, rows, field, stride, palette); break;
    default: break; // gfxPutPixelRaw writes nothing for other sizes either
    }
}

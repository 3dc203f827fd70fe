// Column-major fields drawn into row-major surfaces, four columns per pass over the rows.
#include "column_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#ifdef EFFECTS_WIDE
#include <immintrin.h>
#endif

namespace {

// One pixel, byte for byte as gfxPutPixelRaw stores it.
template <int Bpp> inline void storePixel(Uint8* p, Uint32 value);
template <> inline void storePixel<1>(Uint8* p, Uint32 value) { *p = static_cast<Uint8>(value); }
template <> inline void storePixel<2>(Uint8* p, Uint32 value) { // rows are halfword aligned
    *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(value);
}
template <> inline void storePixel<3>(Uint8* p, Uint32 value) { // least significant byte first
    p[0] = static_cast<Uint8>(value);
    p[1] = static_cast<Uint8>(value >> 8);
    p[2] = static_cast<Uint8>(value >> 16);
}
template <> inline void storePixel<4>(Uint8* p, Uint32 value) { std::memcpy(p, &value, 4); }

// Four neighbouring pixels of one row.
template <int Bpp> inline void storeFour(Uint8* p, Uint32 v0, Uint32 v1, Uint32 v2, Uint32 v3) {
    storePixel<Bpp>(p, v0);
    storePixel<Bpp>(p + Bpp, v1);
    storePixel<Bpp>(p + 2 * Bpp, v2);
    storePixel<Bpp>(p + 3 * Bpp, v3);
}
// 16-bit rows are halfword aligned (SDL aligns pixels and pitch), so four
// halfword stores: every CPU has them, where an 8-byte copy becomes a call
// into the C library on one that cannot store unaligned words (ARMv4T).
template <> inline void storeFour<2>(Uint8* p, Uint32 v0, Uint32 v1, Uint32 v2, Uint32 v3) {
    Uint16* q = reinterpret_cast<Uint16*>(p);
    q[0] = static_cast<Uint16>(v0);
    q[1] = static_cast<Uint16>(v1);
    q[2] = static_cast<Uint16>(v2);
    q[3] = static_cast<Uint16>(v3);
}

// A cell's palette index, its value modulo 256: the cell's least significant
// byte, loaded alone (one byte load in place of a word load and a mask).
constexpr int kLowByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0 : 3;
inline Uint32 indexOf(const Sint32* cell) { return reinterpret_cast<const Uint8*>(cell)[kLowByte]; }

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
            storeFour<Bpp>(p, palette[indexOf(c0 + y)], palette[indexOf(c1 + y)], palette[indexOf(c2 + y)],
                           palette[indexOf(c3 + y)]);
    }
    for (; c < columns; ++c) {
        const Sint32* col = field + c * stride;
        Uint8* p = dst + c * Bpp;
        for (int y = 0; y < rows; ++y, p += pitch) storePixel<Bpp>(p, palette[indexOf(col + y)]);
    }
}


#ifdef EFFECTS_ARM
// Two neighbouring 16-bit pixels as one little-endian word: the left one low.
inline Uint32 pixelPair(const Uint32* halves, const Uint8* left, const Uint8* right) {
    return halves[*left] | halves[*right] << 16;
}

// Four words to consecutive addresses in one store-multiple, which gcc does
// not form from the four stores itself; the list must name ascending registers.
inline void storeFourWords(Uint8* p, Uint32 a, Uint32 b, Uint32 c, Uint32 d) {
    register Uint32 r4 asm("r4") = a;
    register Uint32 r5 asm("r5") = b;
    register Uint32 r6 asm("r6") = c;
    register Uint32 r7 asm("r7") = d;
    asm volatile("stmia %0, {%1, %2, %3, %4}" : : "r"(p), "r"(r4), "r"(r5), "r"(r6), "r"(r7) : "memory");
}

// One row of eight columns as the ARM9 runs it best: each index byte is
// loaded two or three instructions before its lookup and each looked-up word
// before its use, so no load waits on the one before it (gcc puts every load
// right before its use), and the row is one store-multiple. The columns are
// addressed from the middle one, c, so that all eight offsets fit in a
// load's 4095 bytes; OFF picks the row (0, 4, 8 or 12 for the ones below).
// The row's first index load comes apart from the rest, so that it can fill
// the cycle that the row above waits for its last lookup; the caller merges
// and stores the row's last two words.
#define COLUMN_DRAW_FIRST(OFF) "ldrb %[i0], [%[c], #%c[s0]+" OFF "]\n\t"
#define COLUMN_DRAW_REST(OFF)                                              \
    "ldrb %[i1], [%[c], #%c[s1]+" OFF "]\n\t"                              \
    "ldrb %[i2], [%[c], #%c[s2]+" OFF "]\n\t"                              \
    "ldr r4, [%[pal], %[i0], lsl #2]\n\t"                                  \
    "ldrb %[i0], [%[c], #%c[s3]+" OFF "]\n\t"                              \
    "ldr %[i1], [%[pal], %[i1], lsl #2]\n\t"                               \
    "ldr r5, [%[pal], %[i2], lsl #2]\n\t"                                  \
    "ldrb %[i2], [%[c], #" OFF "]\n\t"                                     \
    "orr r4, r4, %[i1], lsl #16\n\t"                                       \
    "ldr %[i0], [%[pal], %[i0], lsl #2]\n\t"                               \
    "ldrb %[i1], [%[c], #%c[s5]+" OFF "]\n\t"                              \
    "orr r5, r5, %[i0], lsl #16\n\t"                                       \
    "ldr r6, [%[pal], %[i2], lsl #2]\n\t"                                  \
    "ldrb %[i0], [%[c], #%c[s6]+" OFF "]\n\t"                              \
    "ldrb %[i2], [%[c], #%c[s7]+" OFF "]\n\t"                              \
    "ldr %[i1], [%[pal], %[i1], lsl #2]\n\t"                               \
    "ldr r7, [%[pal], %[i0], lsl #2]\n\t"                                  \
    "orr r6, r6, %[i1], lsl #16\n\t"                                       \
    "ldr %[i2], [%[pal], %[i2], lsl #2]\n\t"
// A row whose next one follows: that row's first index fills the wait.
#define COLUMN_DRAW_ROW_THEN(OFF, NEXT)                                    \
    COLUMN_DRAW_REST(OFF)                                                  \
    COLUMN_DRAW_FIRST(NEXT)                                                \
    "orr r7, r7, %[i2], lsl #16\n\t"                                       \
    "stmia %[p], {r4, r5, r6, r7}\n\t"                                     \
    "add %[p], %[p], %[pitch]\n\t"

// Rows of eight columns, four rows a step so that the loop's compare and
// branch come once for all four, then the rows left one at a time. Step is
// the bytes from a cell to its right neighbour; c is column 4's first cell.
template <int Step>
void drawEightRows(Uint8* p, int pitch, int rows, const Uint8* c, const Uint32* halves) {
    static_assert(4 * Step + 12 <= 4095, "a load's offset");
    Uint32 i0, i1, i2; // index bytes, then the words they look up
    if (rows >= 4) {
        const Uint8* end = c + 4 * (rows & ~3);
        asm volatile(COLUMN_DRAW_FIRST("0")
                     "1:\n\t"
                     COLUMN_DRAW_ROW_THEN("0", "4")
                     COLUMN_DRAW_ROW_THEN("4", "8")
                     COLUMN_DRAW_ROW_THEN("8", "12")
                     COLUMN_DRAW_REST("12")
                     "add %[c], %[c], #16\n\t"
                     "orr r7, r7, %[i2], lsl #16\n\t"
                     "cmp %[c], %[end]\n\t"
                     "stmia %[p], {r4, r5, r6, r7}\n\t"
                     "add %[p], %[p], %[pitch]\n\t"
                     "ldrneb %[i0], [%[c], #%c[s0]]\n\t" // the next step's first index
                     "bne 1b"
                     : [c] "+r"(c), [p] "+r"(p), [i0] "=&r"(i0), [i1] "=&r"(i1), [i2] "=&r"(i2)
                     : [end] "r"(end), [pal] "r"(halves), [pitch] "r"(pitch), [s0] "i"(-4 * Step),
                       [s1] "i"(-3 * Step), [s2] "i"(-2 * Step), [s3] "i"(-Step), [s5] "i"(Step),
                       [s6] "i"(2 * Step), [s7] "i"(3 * Step)
                     : "r4", "r5", "r6", "r7", "cc", "memory");
    }
    for (int y = rows & ~3; y < rows; ++y, c += 4, p += pitch)
        asm volatile(COLUMN_DRAW_FIRST("0")
                     COLUMN_DRAW_REST("0")
                     "orr r7, r7, %[i2], lsl #16\n\t"
                     "stmia %[p], {r4, r5, r6, r7}"
                     : [i0] "=&r"(i0), [i1] "=&r"(i1), [i2] "=&r"(i2)
                     : [c] "r"(c), [p] "r"(p), [pal] "r"(halves), [s0] "i"(-4 * Step), [s1] "i"(-3 * Step),
                       [s2] "i"(-2 * Step), [s3] "i"(-Step), [s5] "i"(Step), [s6] "i"(2 * Step),
                       [s7] "i"(3 * Step)
                     : "r4", "r5", "r6", "r7", "memory");
}
#undef COLUMN_DRAW_FIRST
#undef COLUMN_DRAW_REST
#undef COLUMN_DRAW_ROW_THEN

// Eight columns per pass, each row one store-multiple of four words (in
// assembly when the stride is known), then pairs of columns, then the last
// one through the plain form. Cells are read by their low byte, as indexOf
// does. Stride as in drawQuads: a known stride puts the columns' offsets in
// the loads themselves.
template <int Stride>
void drawPairs(Uint8* dst, int pitch, int columns, int rows, const Sint32* field, int stride,
               const Uint32* halves, const Uint32* palette) {
    if (Stride) stride = Stride;
    const int step = 4 * stride; // bytes from a cell to its right neighbour
    int x = 0;
    if (Stride)
        for (; x + 8 <= columns; x += 8)
            drawEightRows<4 * Stride>(dst + x * 2, pitch, rows,
                                      reinterpret_cast<const Uint8*>(field + (x + 4) * stride) + kLowByte,
                                      halves);
    for (; x + 8 <= columns; x += 8) {
        const Uint8* c = reinterpret_cast<const Uint8*>(field + x * stride) + kLowByte;
        Uint8* p = dst + x * 2;
        for (int y = 0; y < rows; ++y, c += 4, p += pitch) {
            storeFourWords(p, pixelPair(halves, c, c + step), pixelPair(halves, c + 2 * step, c + 3 * step),
                           pixelPair(halves, c + 4 * step, c + 5 * step),
                           pixelPair(halves, c + 6 * step, c + 7 * step));
        }
    }
    for (; x + 2 <= columns; x += 2) {
        const Uint8* c = reinterpret_cast<const Uint8*>(field + x * stride) + kLowByte;
        Uint8* p = dst + x * 2;
        for (int y = 0; y < rows; ++y, c += 4, p += pitch)
            *reinterpret_cast<Uint32*>(p) = pixelPair(halves, c, c + step);
    }
    drawBlock<2>(dst + x * 2, pitch, columns - x, rows, field + x * stride, stride, palette);
}

// Word stores need a word-aligned start and pitch; anything else takes the plain form.
void drawBlockArm(Uint8* dst, int pitch, int columns, int rows, const Sint32* field, int stride,
                  const Uint32* halves, const Uint32* palette) {
    if ((reinterpret_cast<uintptr_t>(dst) | Uint32(pitch)) & 3) {
        drawBlock<2>(dst, pitch, columns, rows, field, stride, palette);
        return;
    }
    switch (stride) { // the effects' own strides
    case 120: drawPairs<120>(dst, pitch, columns, rows, field, stride, halves, palette); break;
    case 240: drawPairs<240>(dst, pitch, columns, rows, field, stride, halves, palette); break;
    default: drawPairs<0>(dst, pitch, columns, rows, field, stride, halves, palette); break;
    }
}
#endif

#ifdef EFFECTS_WIDE
// GCC 12 takes the intrinsics' deliberately undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define WIDE EFFECTS_WIDE_TARGET

// The palette's low halves, 16 entries a step.
EFFECTS_AVX2_TARGET void paletteWords(Uint16* words, const Uint32* palette) {
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    for (int i = 0; i < 256; i += 16) {
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + i)), low);
        const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + i + 8)), low);
        // packus works within 128-bit lanes; the permute puts the words back in order
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    }
}

// Entry i of table j: the low half of palette[i], shifted left by 16j.
EFFECTS_AVX2_TARGET void paletteQuads(Uint64 (*quads)[256], const Uint32* palette) {
    const __m128i low = _mm_set1_epi32(0xFFFF);
    for (int i = 0; i < 256; i += 4) {
        const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette + i)), low);
        const __m256i q = _mm256_cvtepu32_epi64(four);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(quads[0] + i), q);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(quads[1] + i), _mm256_slli_epi64(q, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(quads[2] + i), _mm256_slli_epi64(q, 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(quads[3] + i), _mm256_slli_epi64(q, 48));
    }
}

// The AVX2 level has no in-register lookup over 256 entries (AVX-512 has
// vpermt2w), and on the AMD processor this was measured on gathers and
// 16-way byte shuffles are slower than scalar loads; what counts is the
// number of loads and operations per pixel. So: two rows of four columns
// per step, one 8-byte load reading a column's cells for both rows, each
// index taken out with one bextr, and each row's four pixels one OR of four
// lookups in tables of pre-shifted words, stored as one 8-byte word
// (x86-64 only: little-endian). Not vectorised by the compiler, which would
// turn the lookups into word inserts and run at half speed.
// Stride is the column stride when known at compile time (0: stride): the
// loop is bound by loads, and a stride in the instruction frees the
// registers that would otherwise be spilled and reloaded every step.
template <int Stride>
EFFECTS_AVX2_TARGET EFFECTS_NO_VECTORIZE void drawQuads(Uint8* dst, int pitch, int columns, int rows,
                                                         const Sint32* field, int stride,
                                                         const Uint64 (*quads)[256]) {
    if (Stride) stride = Stride;
    for (int x = 0; x < columns; x += 4) {
        const Sint32* col = field + x * stride;
        Uint8* p = dst + x * 2;
        int y = 0;
        for (; y + 2 <= rows; y += 2, p += 2 * pitch) {
            Uint64 a0, a1, a2, a3; // cells y (low half) and y+1 (high half)
            std::memcpy(&a0, col + y, 8);
            std::memcpy(&a1, col + stride + y, 8);
            std::memcpy(&a2, col + 2 * stride + y, 8);
            std::memcpy(&a3, col + 3 * stride + y, 8);
            const Uint64 upper = quads[0][a0 & 255] | quads[1][a1 & 255] | quads[2][a2 & 255] | quads[3][a3 & 255];
            const Uint64 lower = quads[0][_bextr_u64(a0, 32, 8)] | quads[1][_bextr_u64(a1, 32, 8)] |
                                 quads[2][_bextr_u64(a2, 32, 8)] | quads[3][_bextr_u64(a3, 32, 8)];
            std::memcpy(p, &upper, 8);
            std::memcpy(p + pitch, &lower, 8);
        }
        if (y < rows) {
            const Uint64 last = quads[0][indexOf(col + y)] | quads[1][indexOf(col + stride + y)] |
                                quads[2][indexOf(col + 2 * stride + y)] | quads[3][indexOf(col + 3 * stride + y)];
            std::memcpy(p, &last, 8);
        }
    }
}

void drawBlockAvx2(Uint8* dst, int pitch, int columns, int rows, const Sint32* field, int stride,
                   const Uint64 (*quads)[256], const Uint32* palette) {
    const int wideColumns = columns & ~3;
    switch (stride) { // the effects' own strides
    case 120: drawQuads<120>(dst, pitch, wideColumns, rows, field, stride, quads); break;
    case 240: drawQuads<240>(dst, pitch, wideColumns, rows, field, stride, quads); break;
    default: drawQuads<0>(dst, pitch, wideColumns, rows, field, stride, quads); break;
    }
    drawBlock<2>(dst + wideColumns * 2, pitch, columns - wideColumns, rows, field + wideColumns * stride,
                 stride, palette);
}

// The 256 palette words as eight registers of 32; a lookup picks within each
// pair by index bits 0-5, then between the four results by bits 6 and 7, so
// indices act modulo 256 like the plain form's.
struct WidePalette {
    __m512i part[8];
};

WIDE inline __m512i lookup(const WidePalette& pal, __m512i index) {
    const __m512i r0 = _mm512_permutex2var_epi16(pal.part[0], index, pal.part[1]);
    const __m512i r1 = _mm512_permutex2var_epi16(pal.part[2], index, pal.part[3]);
    const __m512i r2 = _mm512_permutex2var_epi16(pal.part[4], index, pal.part[5]);
    const __m512i r3 = _mm512_permutex2var_epi16(pal.part[6], index, pal.part[7]);
    const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x40));
    const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x80));
    return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, r0, r1),
                                   _mm512_mask_blend_epi16(bit6, r2, r3));
}

// Rows y .. y+8*lanes-1 of one column as words, lane L holding rows y+8L .. y+8L+7.
// Rows past the block are masked off, never read.
WIDE inline __m512i loadColumn(const Sint32* col, int lanes) {
    const int count = 8 * lanes;
    const __mmask16 low = count >= 16 ? 0xFFFF : __mmask16((1u << count) - 1);
    const __mmask16 high = count <= 16 ? 0 : count >= 32 ? 0xFFFF : __mmask16((1u << (count - 16)) - 1);
    const __m256i w0 = _mm512_cvtepi32_epi16(_mm512_maskz_loadu_epi32(low, col));
    const __m256i w1 = _mm512_cvtepi32_epi16(_mm512_maskz_loadu_epi32(high, col + 16));
    return _mm512_inserti64x4(_mm512_castsi256_si512(w0), w1, 1);
}

WIDE inline void storeRow(Uint8* p, int pitch, __m512i row, int lanes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_castsi512_si128(row));
    if (lanes > 1) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * pitch), _mm512_extracti32x4_epi32(row, 1));
    if (lanes > 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * pitch), _mm512_extracti32x4_epi32(row, 2));
    if (lanes > 3) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24 * pitch), _mm512_extracti32x4_epi32(row, 3));
}

// A tile of 8 columns by 8*lanes rows: eight column registers are looked up,
// then each 128-bit lane is transposed 8x8 so that it holds 8 pixels of a row.
WIDE void drawTile(Uint8* dst, int pitch, const Sint32* field, int stride, int y, int lanes,
                   const WidePalette& pal) {
    __m512i c[8];
    for (int i = 0; i < 8; ++i) c[i] = lookup(pal, loadColumn(field + i * stride + y, lanes));
    const __m512i t0 = _mm512_unpacklo_epi16(c[0], c[1]), t1 = _mm512_unpackhi_epi16(c[0], c[1]);
    const __m512i t2 = _mm512_unpacklo_epi16(c[2], c[3]), t3 = _mm512_unpackhi_epi16(c[2], c[3]);
    const __m512i t4 = _mm512_unpacklo_epi16(c[4], c[5]), t5 = _mm512_unpackhi_epi16(c[4], c[5]);
    const __m512i t6 = _mm512_unpacklo_epi16(c[6], c[7]), t7 = _mm512_unpackhi_epi16(c[6], c[7]);
    const __m512i u0 = _mm512_unpacklo_epi32(t0, t2), u1 = _mm512_unpackhi_epi32(t0, t2);
    const __m512i u2 = _mm512_unpacklo_epi32(t1, t3), u3 = _mm512_unpackhi_epi32(t1, t3);
    const __m512i u4 = _mm512_unpacklo_epi32(t4, t6), u5 = _mm512_unpackhi_epi32(t4, t6);
    const __m512i u6 = _mm512_unpacklo_epi32(t5, t7), u7 = _mm512_unpackhi_epi32(t5, t7);
    Uint8* p = dst + y * pitch;
    storeRow(p, pitch, _mm512_unpacklo_epi64(u0, u4), lanes);
    storeRow(p + pitch, pitch, _mm512_unpackhi_epi64(u0, u4), lanes);
    storeRow(p + 2 * pitch, pitch, _mm512_unpacklo_epi64(u1, u5), lanes);
    storeRow(p + 3 * pitch, pitch, _mm512_unpackhi_epi64(u1, u5), lanes);
    storeRow(p + 4 * pitch, pitch, _mm512_unpacklo_epi64(u2, u6), lanes);
    storeRow(p + 5 * pitch, pitch, _mm512_unpackhi_epi64(u2, u6), lanes);
    storeRow(p + 6 * pitch, pitch, _mm512_unpacklo_epi64(u3, u7), lanes);
    storeRow(p + 7 * pitch, pitch, _mm512_unpackhi_epi64(u3, u7), lanes);
}

// Whole tiles where they fit; the last columns (fewer than 8) and the last
// rows (fewer than 8) go through the plain form.
WIDE void drawBlockWide(Uint8* dst, int pitch, int columns, int rows, const Sint32* field, int stride,
                        const Uint16* words, const Uint32* palette) {
    WidePalette pal;
    for (int i = 0; i < 8; ++i) pal.part[i] = _mm512_load_si512(words + 32 * i);

    const int wideColumns = columns & ~7, wideRows = rows & ~7;
    for (int x = 0; x < wideColumns; x += 8)
        for (int y = 0; y < wideRows; y += 32)
            drawTile(dst + x * 2, pitch, field + x * stride, stride, y, std::min(4, (wideRows - y) / 8), pal);
    drawBlock<2>(dst + wideColumns * 2, pitch, columns - wideColumns, rows, field + wideColumns * stride,
                 stride, palette);
    drawBlock<2>(dst + wideRows * pitch, pitch, wideColumns, rows - wideRows, field + wideRows, stride,
                 palette);
    _mm256_zeroupper(); // or every SSE instruction after the return pays for the dirty upper halves
}

EffectsLevel processorLevel() {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return EffectsLevel::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) return EffectsLevel::Avx2;
    return EffectsLevel::Plain;
}
#pragma GCC diagnostic pop
#else
EffectsLevel processorLevel() { return EffectsLevel::Plain; }
#endif

constexpr const char* kLevelNames[] = {"plain", "avx2", "avx512"};

// The cap from ZORVANE_EFFECTS; no cap (the best) when unset or not a level name.
EffectsLevel capFromEnvironment() {
    const char* name = std::getenv("ZORVANE_EFFECTS");
    for (int i = 0; name && i < 3; ++i)
        if (!std::strcmp(name, kLevelNames[i])) return EffectsLevel(i);
    return EffectsLevel::Avx512;
}

EffectsLevel& cap() { // global: tests and the benchmark hold the forms to a level
    static EffectsLevel level = capFromEnvironment();
    return level;
}

} // namespace

EffectsLevel effectsBestLevel() {
    static const EffectsLevel best = processorLevel();
    return best;
}

void effectsCapLevel(EffectsLevel level) { cap() = level; }

EffectsLevel effectsLevel() { return std::min(cap(), effectsBestLevel()); }

const char* effectsLevelName(EffectsLevel level) { return kLevelNames[int(level)]; }

namespace {

template <int Bpp> void fillBlock(Uint8* dst, int pitch, int columns, int rows, Uint32 value) {
    for (int y = 0; y < rows; ++y, dst += pitch)
        for (int c = 0; c < columns; ++c) storePixel<Bpp>(dst + c * Bpp, value);
}

// A row of a group of 16-bit columns is 16 bytes: two word stores where
// unaligned words are cheap (x86-64), halfwords elsewhere.
template <> void fillBlock<2>(Uint8* dst, int pitch, int columns, int rows, Uint32 value) {
#ifdef EFFECTS_WIDE
    if (columns == kColumnDrawGroup) {
        const Uint64 four = 0x0001000100010001ull * static_cast<Uint16>(value);
        for (int y = 0; y < rows; ++y, dst += pitch) {
            std::memcpy(dst, &four, 8);
            std::memcpy(dst + 8, &four, 8);
        }
        return;
    }
#endif
#ifdef EFFECTS_ARM
    if (columns == kColumnDrawGroup && !((reinterpret_cast<uintptr_t>(dst) | Uint32(pitch)) & 3)) {
        register Uint32 two asm("r4") = 0x00010001u * static_cast<Uint16>(value);
        register Uint32 r5 asm("r5") = two;
        register Uint32 r6 asm("r6") = two;
        register Uint32 r7 asm("r7") = two;
        for (int y = 0; y < rows; ++y, dst += pitch)
            asm volatile("stmia %0, {%1, %2, %3, %4}" : : "r"(dst), "r"(two), "r"(r5), "r"(r6), "r"(r7) : "memory");
        return;
    }
#endif
    for (int y = 0; y < rows; ++y, dst += pitch)
        for (int c = 0; c < columns; ++c) storePixel<2>(dst + c * 2, value);
}

} // namespace

void fillColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, Uint32 value) {
    const int bpp = s->format->BytesPerPixel;
    Uint8* dst = static_cast<Uint8*>(s->pixels) + y0 * s->pitch + x0 * bpp;
    switch (bpp) {
    case 1: fillBlock<1>(dst, s->pitch, columns, rows, value); break;
    case 2: fillBlock<2>(dst, s->pitch, columns, rows, value); break;
    case 3: fillBlock<3>(dst, s->pitch, columns, rows, value); break;
    case 4: fillBlock<4>(dst, s->pitch, columns, rows, value); break;
    default: break;
    }
}

ColumnPalette::ColumnPalette(const Uint32* palette) : level(effectsLevel()), entries(palette) {
#ifdef EFFECTS_WIDE
    if (level == EffectsLevel::Avx2) paletteQuads(quads, palette);
    if (level == EffectsLevel::Avx512) paletteWords(words, palette);
#endif
#ifdef EFFECTS_ARM
    for (int i = 0; i < 256; ++i) halves[i] = palette[i] & 0xFFFF;
#endif
}

void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const ColumnPalette& palette) {
    const int bpp = s->format->BytesPerPixel;
    Uint8* dst = static_cast<Uint8*>(s->pixels) + y0 * s->pitch + x0 * bpp;
    const Uint32* entries = palette.entries;
    switch (bpp) {
    case 1: drawBlock<1>(dst, s->pitch, columns, rows, field, stride, entries); break;
    case 2:
#ifdef EFFECTS_WIDE
        if (palette.level == EffectsLevel::Avx512) {
            drawBlockWide(dst, s->pitch, columns, rows, field, stride, palette.words, entries);
            break;
        }
        if (palette.level == EffectsLevel::Avx2) {
            drawBlockAvx2(dst, s->pitch, columns, rows, field, stride, palette.quads, entries);
            break;
        }
#endif
#ifdef EFFECTS_ARM
        drawBlockArm(dst, s->pitch, columns, rows, field, stride, palette.halves, entries);
#else
        drawBlock<2>(dst, s->pitch, columns, rows, field, stride, entries);
#endif
        break;
    case 3: drawBlock<3>(dst, s->pitch, columns, rows, field, stride, entries); break;
    case 4: drawBlock<4>(dst, s->pitch, columns, rows, field, stride, entries); break;
    default: break; // gfxPutPixelRaw writes nothing for other sizes either
    }
}

void drawColumns(SDL_Surface* s, int x0, int y0, int columns, int rows, const Sint32* field,
                 int stride, const Uint32* palette) {
    drawColumns(s, x0, y0, columns, rows, field, stride, ColumnPalette(palette));
}

// The fire: presets, the rand() seed row, and the upward spread fused with drawing, column by column.
#include "fire.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "column_draw.h"
#include "fire_scale.h"

#ifdef EFFECTS_WIDE
#include <immintrin.h>
#endif

namespace {

struct Preset {
    Sint32 multiplier;
    Sint32 divisor;
};

// Flame length falls with 4 * multiplier / divisor; 7, 8 and 9 are the same on purpose.
constexpr Preset kPresets[] = {
    {5, 25},    {32, 129},   {32, 135},   {128, 520},  {128, 518}, {64, 257},
    {128, 513}, {256, 1025}, {256, 1025}, {256, 1025}, {32, 128},
};

constexpr Uint32 kMaxSum = 4 * 255; // four source cells of heat 0..255

// Finds factor and shift with (s * factor) >> shift == (s * m) / d for every
// sum s in 0..kMaxSum, the product staying within 32 bits. The pair must keep
// heats in 0..255 (4m <= d), or sums could leave the checked range.
bool findScale(Sint32 m, Sint32 d, Uint32& factor, int& shift) {
    if (m < 0 || d <= 0 || 4 * Sint64(m) > d) return false;
    for (int k = 1; k < 32; ++k) {
        const Uint64 f = ((Uint64(m) << k) + Uint64(d) - 1) / Uint64(d); // rounded up
        if (f * kMaxSum > 0xFFFFFFFFu) break;
        bool exact = true;
        for (Uint32 s = 0; s <= kMaxSum && exact; ++s)
            exact = (s * Uint32(f)) >> k == s * Uint32(m) / Uint32(d);
        if (exact) {
            factor = Uint32(f);
            shift = k;
            return true;
        }
    }
    return false;
}

// The last two rows of a column, which wrap to rows 0 and 1 that this column
// has already renewed: the same in every form of the spread.
inline void spreadWrappedRows(Sint32* col, const Sint32* left, const Sint32* right, int h, Uint32 factor,
                              int shift) {
    const Uint32 below = Uint32(col[h - 1]) + Uint32(left[h - 1]) + Uint32(right[h - 1]);
    col[h - 2] = Sint32(((below + Uint32(col[0])) * factor) >> shift);
    const Uint32 top = Uint32(col[0]) + Uint32(left[0]) + Uint32(right[0]) + Uint32(col[1]);
    col[h - 1] = Sint32((top * factor) >> shift); // the seed row, renewed from the top rows
}

// One column of the spread for a field at least 3 rows high. Rows 0..h-3 read
// only the old cells below them in this column and the right one, and the new
// left column, so that loop carries no dependence and vectorises. The last two
// rows wrap to rows 0 and 1, which this column has already renewed.
void spreadColumn(Sint32* __restrict col, const Sint32* __restrict left,
                  const Sint32* __restrict right, int h, Uint32 factor, int shift) {
    for (int y = 0; y < h - 2; ++y) {
        const Uint32 s = Uint32(col[y + 1]) + Uint32(left[y + 1]) + Uint32(right[y + 1]) +
                         Uint32(col[y + 2]);
        col[y] = Sint32((s * factor) >> shift);
    }
    spreadWrappedRows(col, left, right, h, factor, shift);
}

#ifdef EFFECTS_ARM
// spreadColumn two rows a step, for the ARM9's pipeline: each column's two
// cells come in one load-multiple, the cell below stays in a register from
// the step before, and the sum is the multiply's second operand, whose size
// (at most 10 bits) ends the multiply early. The registers are named because
// a load-multiple fills them in the order of their numbers. The shift is an
// immediate or a register (%[sh] prints as either); a shift by a register
// costs the ARM9 a cycle more.
#define FIRE_SPREAD_PAIRS                                                   \
    "1:\n\t"                                                                \
    "ldmia %[l]!, {r4, r5}\n\t"      /* left[y+1], left[y+2] */             \
    "ldmia %[r]!, {r6, r7}\n\t"      /* right[y+1], right[y+2] */           \
    "add r4, r4, %[next]\n\t"        /* + col[y+1] */                       \
    "add r4, r4, r6\n\t"                                                    \
    "ldmia %[below]!, {r8, %[next]}\n\t" /* col[y+2], col[y+3] */           \
    "add r5, r5, r7\n\t"                                                    \
    "add r4, r4, r8\n\t"             /* the sum for row y */                \
    "mul r6, %[f], r4\n\t"                                                  \
    "add r5, r5, r8\n\t"                                                    \
    "add r5, r5, %[next]\n\t"        /* the sum for row y+1 */              \
    "mul r7, %[f], r5\n\t"                                                  \
    "mov r6, r6, lsr %[sh]\n\t"                                             \
    "str r6, [%[below], #-16]\n\t"                                          \
    "mov r7, r7, lsr %[sh]\n\t"                                             \
    "str r7, [%[below], #-12]\n\t"                                          \
    "cmp %[below], %[end]\n\t"                                              \
    "bne 1b"

// Rows 0 .. 2*pairs-1 of a column; Shift 0: the shift from a register.
template <int Shift>
void spreadPairsArm(Sint32* col, const Sint32* left, const Sint32* right, int pairs, Uint32 factor, int shift) {
    register const Sint32* l asm("r0") = left + 1;
    register const Sint32* r asm("r1") = right + 1;
    register Sint32* below asm("r2") = col + 2; // two rows under the next cell written
    register Sint32* end asm("r3") = col + 2 + 2 * pairs;
    register Uint32 f asm("r10") = factor;
    register Uint32 next asm("r9") = Uint32(col[1]);
    if constexpr (Shift != 0)
        asm volatile(FIRE_SPREAD_PAIRS
                     : [l] "+r"(l), [r] "+r"(r), [below] "+r"(below), [next] "+r"(next)
                     : [end] "r"(end), [f] "r"(f), [sh] "i"(Shift)
                     : "r4", "r5", "r6", "r7", "r8", "cc", "memory");
    else
        asm volatile(FIRE_SPREAD_PAIRS
                     : [l] "+r"(l), [r] "+r"(r), [below] "+r"(below), [next] "+r"(next)
                     : [end] "r"(end), [f] "r"(f), [sh] "r"(Uint32(shift))
                     : "r4", "r5", "r6", "r7", "r8", "cc", "memory");
}

void spreadColumnArm(Sint32* col, const Sint32* left, const Sint32* right, int h, Uint32 factor, int shift) {
    const int pairs = (h - 2) / 2;
    if (pairs > 0) {
        switch (shift) { // the presets' shifts, as findScale finds them
        case 2: spreadPairsArm<2>(col, left, right, pairs, factor, shift); break;
        case 10: spreadPairsArm<10>(col, left, right, pairs, factor, shift); break;
        case 13: spreadPairsArm<13>(col, left, right, pairs, factor, shift); break;
        case 14: spreadPairsArm<14>(col, left, right, pairs, factor, shift); break;
        case 16: spreadPairsArm<16>(col, left, right, pairs, factor, shift); break;
        case 17: spreadPairsArm<17>(col, left, right, pairs, factor, shift); break;
        case 18: spreadPairsArm<18>(col, left, right, pairs, factor, shift); break;
        default: spreadPairsArm<0>(col, left, right, pairs, factor, shift); break;
        }
    }
    for (int y = 2 * pairs; y < h - 2; ++y) {
        const Uint32 s = Uint32(col[y + 1]) + Uint32(left[y + 1]) + Uint32(right[y + 1]) + Uint32(col[y + 2]);
        col[y] = Sint32((s * factor) >> shift);
    }
    spreadWrappedRows(col, left, right, h, factor, shift);
}
#undef FIRE_SPREAD_PAIRS
#endif
#ifdef EFFECTS_WIDE
// GCC 12 takes the intrinsics' deliberately undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// spreadColumn sixteen rows at a time; the products wrap and shift exactly as
// the plain form's Uint32 arithmetic. Loads run one and two rows ahead of the
// store, so each store lands on cells no later load reads.
EFFECTS_WIDE_TARGET void spreadColumnWide(Sint32* col, const Sint32* left, const Sint32* right, int h,
                                          Uint32 factor, int shift) {
    const __m512i f = _mm512_set1_epi32(int(factor));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    for (int y = 0; y < h - 2; y += 16) {
        const int n = std::min(16, h - 2 - y);
        const __mmask16 m = n == 16 ? 0xFFFF : __mmask16((1u << n) - 1);
        __m512i s = _mm512_add_epi32(_mm512_maskz_loadu_epi32(m, col + y + 1), _mm512_maskz_loadu_epi32(m, left + y + 1));
        s = _mm512_add_epi32(s, _mm512_maskz_loadu_epi32(m, right + y + 1));
        s = _mm512_add_epi32(s, _mm512_maskz_loadu_epi32(m, col + y + 2));
        _mm512_mask_storeu_epi32(col + y, m, _mm512_srl_epi32(_mm512_mullo_epi32(s, f), sh));
    }
    spreadWrappedRows(col, left, right, h, factor, shift);
    _mm256_zeroupper(); // the caller's SSE code would otherwise pay for the dirty upper halves
}
#pragma GCC diagnostic pop

EFFECTS_AVX2_TARGET inline __m256i load8(const Sint32* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// spreadColumn eight rows at a time, the last rows of the loop one at a time.
EFFECTS_AVX2_TARGET void spreadColumnAvx2(Sint32* col, const Sint32* left, const Sint32* right, int h,
                                          Uint32 factor, int shift) {
    const __m256i f = _mm256_set1_epi32(int(factor));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    int y = 0;
    for (; y + 8 <= h - 2; y += 8) {
        __m256i s = _mm256_add_epi32(load8(col + y + 1), load8(left + y + 1));
        s = _mm256_add_epi32(s, _mm256_add_epi32(load8(right + y + 1), load8(col + y + 2)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(col + y), _mm256_srl_epi32(_mm256_mullo_epi32(s, f), sh));
    }
    for (; y < h - 2; ++y) {
        const Uint32 s = Uint32(col[y + 1]) + Uint32(left[y + 1]) + Uint32(right[y + 1]) + Uint32(col[y + 2]);
        col[y] = Sint32((s * factor) >> shift);
    }
    spreadWrappedRows(col, left, right, h, factor, shift);
    _mm256_zeroupper();
}
#endif

} // namespace

FireEffect::FireEffect() : multiplier(128), divisor(513), heat() {}

void FireEffect::setPreset(int preset) {
    const unsigned row = static_cast<unsigned>(preset); // negative numbers wrap far past the table
    if (row >= std::size(kPresets)) return;
    multiplier = kPresets[row].multiplier;
    divisor = kPresets[row].divisor;
}

int FireEffect::seedFrom(int r) {
    Sint64 sum = Sint64(r) + 2768;
    if (sum > 0x7FFFFFFF) sum -= Sint64(1) << 32; // the 32-bit sum wraps negative
    const Sint64 magnitude = sum < 0 ? -sum : sum; // 2^31 here is -2^31 in 32 bits: 0 mod 256 alike
    return int(magnitude % 256);
}

void FireEffect::step() {
    if (!target || !target->pixels || divisor == 0) return;
    const int w = std::min(target->w, kWidth);
    const int h = std::min(target->h, kHeight);
    if (w < 1 || h < 1) return;

    for (int x = 0; x < w; ++x) heat[x * kHeight + h - 1] = seedFrom(std::rand());
    if (w >= 2 && h >= 3 && prepareScale()) {
        spreadAndDrawFast(w, h);
    } else {
        spreadPlain(w, h);
        drawColumns(target, 0, 0, w, h, heat, kHeight, reinterpret_cast<const Uint32*>(palette));
    }
}

bool FireEffect::coversTarget() const {
    return target && target->pixels && divisor != 0 && target->w >= 1 && target->h >= 1 &&
           target->w <= kWidth && target->h <= kHeight;
}

bool FireEffect::prepareScale() {
    if (multiplier != scaledMultiplier || divisor != scaledDivisor) {
        scaledMultiplier = multiplier;
        scaledDivisor = divisor;
        scaleExact = findScale(multiplier, divisor, scaleFactor, scaleShift);
    }
    return scaleExact;
}

// Cell by cell with both wraps, for targets too small for the column form
// (one column, or fewer than three rows) and for pairs without an exact scale.
void FireEffect::spreadPlain(int w, int h) {
    for (int x = 0; x < w; ++x) {
        const int left = (x + w - 1) % w;
        const int right = (x + 1) % w;
        for (int y = 0; y < h; ++y) {
            const int y1 = (y + 1) % h;
            const int y2 = (y + 2) % h;
            const Sint64 s = Sint64(heat[x * kHeight + y1]) + heat[left * kHeight + y1] +
                             heat[right * kHeight + y1] + heat[x * kHeight + y2];
            heat[x * kHeight + y] = fireScale(s, multiplier, divisor); // any pair, no overflow
        }
    }
}

// A column is final as soon as it is spread (later columns only read it), so
// it is drawn while still in cache, a few columns at a time.
void FireEffect::spreadAndDrawFast(int w, int h) {
    const ColumnPalette colours(reinterpret_cast<const Uint32*>(palette)); // same bits as the Sint32 entries
    auto spread = spreadColumn;
#ifdef EFFECTS_ARM
    spread = spreadColumnArm;
#endif
#ifdef EFFECTS_WIDE
    if (effectsLevel() == EffectsLevel::Avx512) spread = spreadColumnWide;
    if (effectsLevel() == EffectsLevel::Avx2) spread = spreadColumnAvx2;
#endif
    int drawn = 0;
    for (int x = 0; x < w; ++x) {
        const int left = x == 0 ? w - 1 : x - 1;  // column w-1 still holds the last step (and the seed)
        const int right = x == w - 1 ? 0 : x + 1; // column 0 already holds this step
        spread(heat + x * kHeight, heat + left * kHeight, heat + right * kHeight, h, scaleFactor,
               scaleShift);
        if (x + 1 - drawn == kColumnDrawGroup || x + 1 == w) {
            drawColumns(target, drawn, 0, x + 1 - drawn, h, heat + drawn * kHeight, kHeight, colours);
            drawn = x + 1;
        }
    }
}

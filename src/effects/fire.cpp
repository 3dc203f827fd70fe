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

// Entry s: (s * factor) >> shift, the quotient findScale has checked exact for every sum.
void fillSumHeats(Uint32 factor, int shift, Uint8 (&heats)[kFireSums]) {
    static_assert(kFireSums == kMaxSum + 1, "one entry a sum");
    for (Uint32 s = 0; s <= kMaxSum; ++s) heats[s] = Uint8((s * factor) >> shift);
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
// rows wrap to rows 0 and 1, which this column has already renewed. The
// handheld's form of its own (spreadColumnArm) leaves it unused there.
[[maybe_unused]] void spreadColumn(Sint32* __restrict col, const Sint32* __restrict left,
                  const Sint32* __restrict right, int h, Uint32 factor, int shift) {
    for (int y = 0; y < h - 2; ++y) {
        const Uint32 s = Uint32(col[y + 1]) + Uint32(left[y + 1]) + Uint32(right[y + 1]) +
                         Uint32(col[y + 2]);
        col[y] = Sint32((s * factor) >> shift);
    }
    spreadWrappedRows(col, left, right, h, factor, shift);
}

#ifdef EFFECTS_ARM
// One step's four sums (rows y .. y+3, y = OFF / 4 rows past p) into
// s0..s3 for spreadQuadsArm, from left[y+1] and right[y+1] already in t0
// and t1 and col[y+1] in next. It loads col[y+5] into next last, and the
// caller adds it to s3 an instruction later, when the load has come. Each
// load comes two instructions or more before its use.
#define FIRE_STEP_SUMS(OFF)                                                \
    "ldr %[t2], [%[p], #" OFF "+8]\n\t"          /* col[y+2] */            \
    "add %[s0], %[t0], %[t1]\n\t"                                         \
    "ldr %[t3], [%[p], #%c[l]+" OFF "+8]\n\t"                              \
    "add %[s0], %[s0], %[next]\n\t"                                       \
    "ldr %[t0], [%[p], #%c[r]+" OFF "+8]\n\t"                              \
    "add %[s0], %[s0], %[t2]\n\t"                /* the sum for row y */   \
    "ldr %[t1], [%[p], #" OFF "+12]\n\t"                                   \
    "add %[s1], %[t2], %[t3]\n\t"                                         \
    "ldr %[t2], [%[p], #%c[l]+" OFF "+12]\n\t"                             \
    "add %[s1], %[s1], %[t0]\n\t"                                         \
    "ldr %[t3], [%[p], #%c[r]+" OFF "+12]\n\t"                             \
    "add %[s1], %[s1], %[t1]\n\t"                /* row y+1 */             \
    "ldr %[t0], [%[p], #" OFF "+16]\n\t"                                   \
    "add %[s2], %[t1], %[t2]\n\t"                                         \
    "ldr %[t1], [%[p], #%c[l]+" OFF "+16]\n\t"                             \
    "add %[s2], %[s2], %[t3]\n\t"                                         \
    "ldr %[t3], [%[p], #%c[r]+" OFF "+16]\n\t"                             \
    "add %[s2], %[s2], %[t0]\n\t"                /* row y+2 */             \
    "ldr %[next], [%[p], #" OFF "+20]\n\t"                                 \
    "add %[s3], %[t0], %[t1]\n\t"                                         \
    "add %[s3], %[s3], %[t3]\n\t"

// The step's new heats, looked up once the compares have passed its sums,
// and the next step's left[y+1] and right[y+1] (OFF as above) loaded while
// the byte loads finish.
#define FIRE_STEP_LOOKUPS(OFF)                                             \
    "ldrb %[s0], [%[tab], %[s0]]\n\t"                                     \
    "ldrb %[s1], [%[tab], %[s1]]\n\t"                                     \
    "ldrb %[s2], [%[tab], %[s2]]\n\t"                                     \
    "ldrb %[s3], [%[tab], %[s3]]\n\t"                                     \
    "ldr %[t0], [%[p], #%c[l]+" OFF "+4]\n\t"                              \
    "ldr %[t1], [%[p], #%c[r]+" OFF "+4]\n\t"

// Whether the step's sums are all within the table: LS when they are.
#define FIRE_STEP_CHECK                                                    \
    "cmp %[s0], #1020\n\t"                                                \
    "cmpls %[s1], #1020\n\t"                                              \
    "cmpls %[s2], #1020\n\t"                                              \
    "cmpls %[s3], #1020\n\t"

// Rows 0 .. 4*steps-1 of spreadColumn for a column whose neighbours lie one
// column stride either side of it, for the ARM9's pipeline. The new heat is
// a byte of sumHeats, one load in place of a multiply and a shift; the
// table's 1 KB stays in the D-cache beside the three columns. The
// neighbours are addressed from the column's own pointer (a stride is 960
// bytes, within a load's offset), which leaves registers for the sums. A
// step is four rows, each step's lookups and its store-multiple run among
// the next step's loads, so that no instruction waits for a load (a byte's
// result comes two cycles late, a word's one), and the loop takes two steps
// (entered at the second for an odd count), so its compare and branch come
// once for eight rows. A sum is looked up only once the compares have found
// it within the table; the second step's chain of compares also ends the
// loop, its carry clear only while every sum fits and rows are left. Sums
// leave the table only for hand-set heats outside 0..255; returns the first
// row not renewed, where the caller goes on.
int spreadQuadsArm(Sint32* col, int steps, const Uint8* heats) {
    static_assert(4 * FireEffect::kHeight + 36 <= 4095, "a load's offset");
    static_assert(kFireSums - 1 == 1020, "the compares' immediate");
    if (steps <= 0) return 0;
    register Uint32 s0 asm("r4");
    register Uint32 s1 asm("r5");
    register Uint32 s2 asm("r6");
    register Uint32 s3 asm("r7"); // a store-multiple takes its registers in the order of their numbers
    Sint32* p = col;              // the first of the loop's eight rows
    Uint32 next = Uint32(col[1]); // the cell below the step's first row
    Uint32 t0, t1, t2, t3;
    asm volatile("ldr %[t0], [%[p], #%c[l]+4]\n\t"
                 "ldr %[t1], [%[p], #%c[r]+4]\n\t"
                 "tst %[steps], #1\n\t"
                 "subne %[p], %[p], #16\n\t" // the second step's rows are the first ones
                 "bne 3f\n\t"
                 "b 2f\n"
                 "1:\n\t"
                 FIRE_STEP_LOOKUPS("0")
                 "stmdb %[p], {%[s0], %[s1], %[s2], %[s3]}\n"
                 "2:\n\t"
                 FIRE_STEP_SUMS("0")
                 "add %[s3], %[s3], %[next]\n\t"
                 FIRE_STEP_CHECK
                 "bhi 4f\n\t"
                 FIRE_STEP_LOOKUPS("16")
                 "stmia %[p], {%[s0], %[s1], %[s2], %[s3]}\n"
                 "3:\n\t"
                 FIRE_STEP_SUMS("16")
                 "add %[p], %[p], #32\n\t"
                 "add %[s3], %[s3], %[next]\n\t"
                 FIRE_STEP_CHECK
                 "cmpls %[p], %[end]\n\t"
                 "bcc 1b\n\t"
                 "ldrlsb %[s0], [%[tab], %[s0]]\n\t" // the last step, unless a sum left the table
                 "ldrlsb %[s1], [%[tab], %[s1]]\n\t"
                 "ldrlsb %[s2], [%[tab], %[s2]]\n\t"
                 "ldrlsb %[s3], [%[tab], %[s3]]\n\t"
                 "stmlsdb %[p], {%[s0], %[s1], %[s2], %[s3]}\n\t"
                 "subhi %[p], %[p], #16\n"
                 "4:"
                 : [p] "+r"(p), [next] "+r"(next), [s0] "=&r"(s0), [s1] "=&r"(s1), [s2] "=&r"(s2),
                   [s3] "=&r"(s3), [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3)
                 : [end] "r"(col + 4 * steps), [steps] "r"(steps), [tab] "r"(heats),
                   [l] "i"(-4 * FireEffect::kHeight), [r] "i"(4 * FireEffect::kHeight)
                 : "cc", "memory");
    return int(p - col);
}
#undef FIRE_STEP_SUMS
#undef FIRE_STEP_LOOKUPS
#undef FIRE_STEP_CHECK

// Rows from .. h-3 of spreadColumn through the table; a sum past it (from
// hand-set heats) is scaled as the other forms scale it.
void spreadRowsTable(Sint32* col, const Sint32* left, const Sint32* right, int from, int h, const Uint8* heats,
                     Uint32 factor, int shift) {
    for (int y = from; y < h - 2; ++y) {
        const Uint32 s = Uint32(col[y + 1]) + Uint32(left[y + 1]) + Uint32(right[y + 1]) + Uint32(col[y + 2]);
        col[y] = s < Uint32(kFireSums) ? heats[s] : Sint32((s * factor) >> shift);
    }
}

// The last four rows of a full-height column: the two that the steps leave
// and the two that wrap, all through the table when every sum fits (false:
// none done): in one go, without the row loop's overhead or
// spreadWrappedRows' multiplies.
bool spreadLastRowsTable(Sint32* col, const Sint32* left, const Sint32* right, const Uint8* heats) {
    constexpr int h = FireEffect::kHeight;
    static_assert((h - 2) % 4 == 2, "two rows past the steps");
    const Uint32 s0 = Uint32(col[h - 3]) + Uint32(left[h - 3]) + Uint32(right[h - 3]) + Uint32(col[h - 2]);
    const Uint32 s1 = Uint32(col[h - 2]) + Uint32(left[h - 2]) + Uint32(right[h - 2]) + Uint32(col[h - 1]);
    const Uint32 s2 = Uint32(col[h - 1]) + Uint32(left[h - 1]) + Uint32(right[h - 1]) + Uint32(col[0]);
    const Uint32 s3 = Uint32(col[0]) + Uint32(left[0]) + Uint32(right[0]) + Uint32(col[1]);
    if (std::max(std::max(s0, s1), std::max(s2, s3)) >= Uint32(kFireSums)) return false;
    col[h - 4] = heats[s0];
    col[h - 3] = heats[s1];
    col[h - 2] = heats[s2]; // the wrapped rows read rows 0 and 1 renewed, as spreadWrappedRows does
    col[h - 1] = heats[s3];
    return true;
}

// spreadColumn on the handheld; beside: left and right are the columns next
// to col in the field (every column but the two edges).
void spreadColumnArm(Sint32* col, const Sint32* left, const Sint32* right, int h, bool beside, const Uint8* heats,
                     Uint32 factor, int shift) {
    const int from = beside ? spreadQuadsArm(col, (h - 2) / 4, heats) : 0;
    if (h == FireEffect::kHeight && from == h - 4 && spreadLastRowsTable(col, left, right, heats)) return;
    spreadRowsTable(col, left, right, from, h, heats, factor, shift);
    spreadWrappedRows(col, left, right, h, factor, shift);
}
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

// The presets' scales, found once: on the handheld the search takes a
// twentieth of a frame, which the frame in which the fire changes its
// height can ill spare. Any other pair is searched for when it comes.
struct KnownScale {
    Uint32 factor = 0;
    int shift = 0;
    bool exact = false;
};

const KnownScale* presetScales() {
    static KnownScale scales[std::size(kPresets)];
    static bool found = false;
    if (!found) {
        for (size_t i = 0; i < std::size(kPresets); ++i)
            scales[i].exact = findScale(kPresets[i].multiplier, kPresets[i].divisor, scales[i].factor, scales[i].shift);
        found = true;
    }
    return scales;
}

} // namespace

bool fireSumHeats(Sint32 multiplier, Sint32 divisor, Uint8 (&heats)[kFireSums]) {
    Uint32 factor;
    int shift;
    if (!findScale(multiplier, divisor, factor, shift)) return false;
    fillSumHeats(factor, shift, heats);
    return true;
}

FireEffect::FireEffect() : multiplier(128), divisor(513), heat() {}

void FireEffect::prepareScales() { presetScales(); }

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
        const KnownScale* known = presetScales();
        size_t i = 0;
        while (i < std::size(kPresets) && (kPresets[i].multiplier != multiplier || kPresets[i].divisor != divisor)) ++i;
        if (i < std::size(kPresets)) {
            scaleExact = known[i].exact;
            scaleFactor = known[i].factor;
            scaleShift = known[i].shift;
        } else {
            scaleExact = findScale(multiplier, divisor, scaleFactor, scaleShift);
        }
#ifdef EFFECTS_ARM
        if (scaleExact) fillSumHeats(scaleFactor, scaleShift, sumHeats);
#endif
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
#ifndef EFFECTS_ARM
    auto spread = spreadColumn;
#endif
#ifdef EFFECTS_WIDE
    if (effectsLevel() == EffectsLevel::Avx512) spread = spreadColumnWide;
    if (effectsLevel() == EffectsLevel::Avx2) spread = spreadColumnAvx2;
#endif
    int drawn = 0;
    for (int x = 0; x < w; ++x) {
        const int left = x == 0 ? w - 1 : x - 1;  // column w-1 still holds the last step (and the seed)
        const int right = x == w - 1 ? 0 : x + 1; // column 0 already holds this step
#ifdef EFFECTS_ARM
        spreadColumnArm(heat + x * kHeight, heat + left * kHeight, heat + right * kHeight, h,
                        x == left + 1 && x == right - 1, sumHeats, scaleFactor, scaleShift);
#else
        spread(heat + x * kHeight, heat + left * kHeight, heat + right * kHeight, h, scaleFactor,
               scaleShift);
#endif
        if (x + 1 - drawn == kColumnDrawGroup || x + 1 == w) {
            drawColumns(target, drawn, 0, x + 1 - drawn, h, heat + drawn * kHeight, kHeight, colours);
            drawn = x + 1;
        }
    }
}

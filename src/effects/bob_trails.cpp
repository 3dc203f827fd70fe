// Bob trails: the cooling colour ramp, bob loading and shape runs, and one frame of the effect.
#include "bob_trails.h"

#include <algorithm>

#include "column_draw.h"
#include "gfx.h"

#ifdef EFFECTS_WIDE
#include <immintrin.h>
#endif

namespace {

constexpr const char* kBobImage = "gfx/bob1.bmp";
constexpr Uint32 kShapeKey = 0xFF00;     // pure green as gfxGetPixel reads a 24-bit image
constexpr Uint32 kSkipPeriodMs = 1000;   // frames at an exact multiple of this draw nothing
constexpr Sint32 kCold = 255;            // ramp end: black

constexpr int kBlockRows = 8; // rows of a group tested for cold at once
constexpr int kBlocks = BobTrails::kHeight / kBlockRows;
static_assert(BobTrails::kHeight % kBlockRows == 0 && kBlocks <= 32, "a group's blocks fit one mask");
static_assert(BobTrails::kWidth % kColumnDrawGroup == 0, "whole groups");

// Ages every cell below kCold by one (the comparison is 0 or 1: no branch, one vector compare).
void ageCells(Sint32* cells, int count) {
    for (int i = 0; i < count; ++i) cells[i] += cells[i] < kCold;
}

// Rows top .. bottom-1 of a group's columns.
void ageRows(Sint32* group, int top, int bottom) {
    for (int c = 0; c < kColumnDrawGroup; ++c) ageCells(group + c * BobTrails::kHeight + top, bottom - top);
}

// Bit b set when every cell of rows 8b .. 8b+7 of the group is kCold.
Uint32 coldBlocks(const Sint32* group) {
    Uint32 cold = 0;
    for (int b = 0; b < kBlocks; ++b) {
        Sint32 differ = 0; // no early exit: the compiler turns this into vector compares
        for (int c = 0; c < kColumnDrawGroup; ++c) {
            const Sint32* cell = group + c * BobTrails::kHeight + b * kBlockRows;
            for (int k = 0; k < kBlockRows; ++k) differ |= cell[k] ^ kCold;
        }
        cold |= Uint32(differ == 0) << b;
    }
    return cold;
}

#ifdef EFFECTS_WIDE
// ageRows sixteen cells at a time; the run's length is a multiple of 8.
EFFECTS_WIDE_TARGET void ageRowsWide(Sint32* group, int top, int bottom) {
    const __m512i cold = _mm512_set1_epi32(kCold), one = _mm512_set1_epi32(1);
    for (int c = 0; c < kColumnDrawGroup; ++c) {
        Sint32* cells = group + c * BobTrails::kHeight;
        for (int y = top; y < bottom; y += 16) {
            const __mmask16 rows = bottom - y >= 16 ? 0xFFFF : 0x00FF;
            const __m512i a = _mm512_maskz_loadu_epi32(rows, cells + y);
            const __mmask16 below = _mm512_cmplt_epi32_mask(a, cold) & rows;
            _mm512_mask_storeu_epi32(cells + y, rows, _mm512_mask_add_epi32(a, below, a, one));
        }
    }
    _mm256_zeroupper(); // the caller's SSE code would otherwise pay for the dirty upper halves
}

// ageRows eight cells at a time. The compare gives -1 where a cell is below
// kCold, and subtracting it adds one.
EFFECTS_AVX2_TARGET void ageRowsAvx2(Sint32* group, int top, int bottom) {
    const __m256i cold = _mm256_set1_epi32(kCold);
    for (int c = 0; c < kColumnDrawGroup; ++c) {
        Sint32* cells = group + c * BobTrails::kHeight;
        for (int y = top; y < bottom; y += 8) {
            __m256i* p = reinterpret_cast<__m256i*>(cells + y);
            const __m256i a = _mm256_loadu_si256(p);
            _mm256_storeu_si256(p, _mm256_sub_epi32(a, _mm256_cmpgt_epi32(cold, a)));
        }
    }
    _mm256_zeroupper();
}

// coldBlocks, a block's 8 columns compared at once.
EFFECTS_AVX2_TARGET Uint32 coldBlocksAvx2(const Sint32* group) {
    const __m256i coldCell = _mm256_set1_epi32(kCold);
    Uint32 cold = 0;
    for (int b = 0; b < kBlocks; ++b) {
        const Sint32* cells = group + b * kBlockRows;
        __m256i all = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), coldCell);
        for (int c = 1; c < kColumnDrawGroup; ++c) {
            const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + c * BobTrails::kHeight));
            all = _mm256_and_si256(all, _mm256_cmpeq_epi32(column, coldCell));
        }
        cold |= Uint32(_mm256_movemask_epi8(all) == -1) << b;
    }
    _mm256_zeroupper();
    return cold;
}
#endif

} // namespace

bool Bob::load(const char* path) {
    if (!path) return false;
    keyed = gfxLoadImageKeyed(path, 0, 255, 0); // display format, for the blit
    raw = gfxLoadBMP(path);                     // the file's own format, for the shape
    runsOf = nullptr;                           // a new surface may reuse a freed one's address
    shape();                                    // runs are made at start-up, not in a frame
    return keyed && raw;
}

const std::vector<Bob::Run>& Bob::shape() {
    if (runsOf == raw) return runs;
    runs.clear();
    runsOf = raw;
    if (!raw) return runs;
    gfxLockIfNeeded(raw);
    for (int i = 0; i < raw->w; ++i) {
        for (int k = 0; k < raw->h;) {
            if (gfxGetPixel(raw, i, k) == kShapeKey) {
                ++k;
                continue;
            }
            const int top = k;
            while (k < raw->h && gfxGetPixel(raw, i, k) != kShapeKey) ++k;
            runs.push_back({i, top, k - top});
        }
    }
    gfxUnlockIfNeeded(raw);
    return runs;
}

BobTrails::BobTrails() : bobCount(2), pathIndex(0) {}

bool BobTrails::init(SDL_Surface* s) {
    if (!s) return false;
    screen = s;
    for (int k = 0; k < 128; ++k) palette[255 - k] = gfxMapRGB(screen, Uint8(2 * k), 0, 0);
    // Entry 128 is written twice; red (255, 0, 0) from this loop stays. Entry 0 is never shown.
    for (int k = 0; k < 128; ++k) palette[128 - k] = gfxMapRGB(screen, 255, Uint8(2 * k), Uint8(2 * k));
    std::fill(std::begin(age), std::end(age), kCold);
    bool loaded = bob[0].load(kBobImage);
    bob[0].makePath(1);
    loaded = bob[1].load(kBobImage) && loaded;
    bob[1].makePath(3);
    return loaded;
}

bool BobTrails::draw() {
    if (!screen || !screen->pixels) return false;
    if (gfxTicks() % kSkipPeriodMs == 0) return false; // deliberate: such a frame shows no trails at all
    const int point = unsigned(pathIndex) < unsigned(Bob::kPathLength) ? pathIndex : 0;

    // Aging before the stamps instead of after them: a stamped cell then
    // takes 1 at once, the age its 0 would have been aged to.
    drawAndDecay();
    const int count = std::clamp<Sint32>(bobCount, 0, 2);
    for (int j = 0; j < count; ++j) {
        Bob& b = bob[j];
        const int px = b.pathX[point], py = b.pathY[point];
        if (px < 0 || py < 0 || px > kWidth || py > kHeight) continue; // 320 and 240 pass
        if (!b.keyed || !b.raw) continue;
        gfxBlitAt(b.keyed, screen, px, py);
        stampWith(j, px, py, 1);
    }
    pathIndex = point + 1 == Bob::kPathLength ? 0 : point + 1;
    return true;
}

void BobTrails::stamp(int j, int px, int py) { stampWith(j, px, py, 0); }

void BobTrails::decay() { ageCells(age, kWidth * kHeight); }

// Only the part of the shape inside the buffer is written, whatever the bob's size.
void BobTrails::stampWith(int j, int px, int py, Sint32 value) {
    if (j < 0 || j >= 2) return;
    for (const Bob::Run& run : bob[j].shape()) {
        const Sint64 x = Sint64(px) + run.column;
        if (x < 0 || x >= kWidth) continue;
        const Sint64 top = std::max<Sint64>(Sint64(py) + run.top, 0);
        const Sint64 bottom = std::min<Sint64>(Sint64(py) + run.top + run.length, kHeight);
        Sint32* column = age + x * kHeight;
        for (Sint64 y = top; y < bottom; ++y) column[y] = value;
    }
}

// The trail drawing and the aging share one pass over the columns; the
// screen part is cut to the screen if it is smaller than the buffer. Most of
// the buffer is cold at any time (the trails cover about a fifth of it), and
// a cold cell draws the ramp's end and ages to itself, so whole blocks of
// cold cells are filled without a lookup and not aged. The cells are tested
// afresh each frame: age is public and may have been written by anyone.
void BobTrails::drawAndDecay() {
    auto ageGroupRows = ageRows;
    auto coldOf = coldBlocks;
#ifdef EFFECTS_WIDE
    if (effectsLevel() >= EffectsLevel::Avx2) {
        ageGroupRows = effectsLevel() == EffectsLevel::Avx512 ? ageRowsWide : ageRowsAvx2;
        coldOf = coldBlocksAvx2;
    }
#endif
    const ColumnPalette colours(palette);
    const int w = std::min(screen->w, kWidth), h = std::min(screen->h, kHeight);
    for (int x = 0; x < kWidth; x += kColumnDrawGroup) {
        Sint32* group = age + x * kHeight;
        const Uint32 cold = coldOf(group);
        const int columns = std::min(kColumnDrawGroup, w - x);
        for (int b = 0; b < kBlocks;) { // runs of blocks that are all cold or all not
            const bool isCold = cold >> b & 1;
            int end = b + 1;
            while (end < kBlocks && bool(cold >> end & 1) == isCold) ++end;
            const int top = b * kBlockRows, bottom = end * kBlockRows;
            const int shown = std::min(bottom, h) - top;
            if (columns > 0 && shown > 0) {
                if (isCold) fillColumns(screen, x, top, columns, shown, palette[kCold]);
                else drawColumns(screen, x, top, columns, shown, group + top, kHeight, colours);
            }
            if (!isCold) ageGroupRows(group, top, bottom);
            b = end;
        }
    }
}

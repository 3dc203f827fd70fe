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

// Ages every cell below kCold by one (the comparison is 0 or 1: no branch, one vector compare).
void ageCells(Sint32* cells, int count) {
    for (int i = 0; i < count; ++i) cells[i] += cells[i] < kCold;
}

#ifdef EFFECTS_WIDE
// ageCells sixteen cells at a time; count is a multiple of 16.
EFFECTS_WIDE_TARGET void ageCellsWide(Sint32* cells, int count) {
    const __m512i cold = _mm512_set1_epi32(kCold), one = _mm512_set1_epi32(1);
    for (int i = 0; i < count; i += 16) {
        const __m512i a = _mm512_loadu_si512(cells + i);
        const __mmask16 below = _mm512_cmplt_epi32_mask(a, cold);
        _mm512_storeu_si512(cells + i, _mm512_mask_add_epi32(a, below, a, one));
    }
    _mm256_zeroupper(); // the caller's SSE code would otherwise pay for the dirty upper halves
}

// ageCells eight cells at a time; count is a multiple of 8. The compare gives
// -1 where a cell is below kCold, and subtracting it adds one.
EFFECTS_AVX2_TARGET void ageCellsAvx2(Sint32* cells, int count) {
    const __m256i cold = _mm256_set1_epi32(kCold);
    for (int i = 0; i < count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(cells + i);
        const __m256i a = _mm256_loadu_si256(p);
        _mm256_storeu_si256(p, _mm256_sub_epi32(a, _mm256_cmpgt_epi32(cold, a)));
    }
    _mm256_zeroupper();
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

void BobTrails::draw() {
    if (!screen || !screen->pixels) return;
    if (gfxTicks() % kSkipPeriodMs == 0) return; // deliberate: such a frame shows no trails at all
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
// screen part is cut to the screen if it is smaller than the buffer.
void BobTrails::drawAndDecay() {
    static_assert(kColumnDrawGroup * kHeight % 16 == 0, "whole wide steps per group");
    auto ageGroup = ageCells;
#ifdef EFFECTS_WIDE
    if (effectsLevel() == EffectsLevel::Avx512) ageGroup = ageCellsWide;
    if (effectsLevel() == EffectsLevel::Avx2) ageGroup = ageCellsAvx2;
#endif
    const int w = std::min(screen->w, kWidth), h = std::min(screen->h, kHeight);
    for (int x = 0; x < kWidth; x += kColumnDrawGroup) {
        Sint32* cells = age + x * kHeight;
        if (x < w && h > 0) drawColumns(screen, x, 0, std::min(kColumnDrawGroup, w - x), h, cells, kHeight, palette);
        ageGroup(cells, kColumnDrawGroup * kHeight);
    }
}

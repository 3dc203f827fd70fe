// The fire: construction, presets, the seed formula, the in-place spread's wrap reads, drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fire.h"
#include "gfx.h"
#include "test_support.h"

namespace {

constexpr int H = FireEffect::kHeight; // column stride of the heat field

Sint32& cell(FireEffect& f, int x, int y) { return f.heat[x * H + y]; }

TEST(Fire, ConstructionClearsHeatAndSetsThePairOfPreset6) {
    auto f = std::make_unique<FireEffect>();
    EXPECT_EQ(f->target, nullptr);
    EXPECT_EQ(f->multiplier, 128);
    EXPECT_EQ(f->divisor, 513);
    for (Sint32 v : f->palette) ASSERT_EQ(v, 0);
    for (Sint32 v : f->heat) ASSERT_EQ(v, 0);
}

// Cell (0, 0) of a 5x8 target reads only cells from before the step that the
// seeds cannot reach: (0, 1), (4, 1), (1, 1) and (0, 2).
TEST(Fire, EveryPresetScalesFourEqualSources) {
    struct Case {
        const char* name;
        int preset;
        Sint32 multiplier, divisor;
        Sint32 from255, from1;
    } cases[] = {
        {"preset0", 0, 5, 25, 204, 0},       {"preset1", 1, 32, 129, 253, 0},
        {"preset2", 2, 32, 135, 241, 0},     {"preset3", 3, 128, 520, 251, 0},
        {"preset4", 4, 128, 518, 252, 0},    {"preset5", 5, 64, 257, 254, 0},
        {"preset6", 6, 128, 513, 254, 0},    {"preset7", 7, 256, 1025, 254, 0},
        {"preset8", 8, 256, 1025, 254, 0},   {"preset9", 9, 256, 1025, 254, 0},
        {"preset10_keeps_heat", 10, 32, 128, 255, 1},
    };
    SurfacePtr target = makeSurface(5, 8, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Sint32 source : {255, 1}) {
            auto f = std::make_unique<FireEffect>();
            f->target = target.get();
            std::fill(std::begin(f->heat), std::end(f->heat), source);
            f->setPreset(c.preset);
            EXPECT_EQ(f->multiplier, c.multiplier);
            EXPECT_EQ(f->divisor, c.divisor);
            f->step();
            EXPECT_EQ(cell(*f, 0, 0), source == 255 ? c.from255 : c.from1) << "source " << source;
        }
    }
}

TEST(Fire, PresetNumbersOutsideTheTableChangeNothing) {
    auto f = std::make_unique<FireEffect>();
    f->setPreset(3);
    for (int preset : {11, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(preset);
        f->setPreset(preset);
        EXPECT_EQ(f->multiplier, 128);
        EXPECT_EQ(f->divisor, 520);
    }
}

// The table the handheld's spread looks its new heats up in.
TEST(Fire, SumTableHoldsTheQuotientOfEverySumForEveryPreset) {
    for (int preset = 0; preset <= 10; ++preset) {
        SCOPED_TRACE(preset);
        auto f = std::make_unique<FireEffect>();
        f->setPreset(preset);
        Uint8 heats[kFireSums];
        ASSERT_TRUE(fireSumHeats(f->multiplier, f->divisor, heats));
        for (int s = 0; s < kFireSums; ++s) ASSERT_EQ(heats[s], s * f->multiplier / f->divisor) << "sum " << s;
    }
}

TEST(Fire, SumTableIsRefusedForPairsWithoutAnExactScale) {
    struct Case {
        const char* name;
        Sint32 multiplier, divisor;
    } cases[] = {
        {"heat_past_255", 5, 19}, {"negative_divisor", 7, -3}, {"negative_multiplier", -1, 9}, {"divisor_0", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Uint8 heats[kFireSums];
        std::fill(std::begin(heats), std::end(heats), Uint8(77));
        EXPECT_FALSE(fireSumHeats(c.multiplier, c.divisor, heats));
        for (Uint8 h : heats) ASSERT_EQ(h, 77); // untouched
    }
}

TEST(Fire, SeedWrapsLikeA32BitSum) {
    struct Case {
        const char* name;
        int r;
        int seed;
    } cases[] = {
        {"zero", 0, 208},
        {"last_before_256", 47, 255},
        {"wraps_to_0", 48, 0},
        {"largest_sum_without_wrap", INT_MAX - 2768, 255},
        {"sum_is_minus_2_pow_31", INT_MAX - 2767, 0},
        {"first_wrapped_magnitude", INT_MAX - 2766, 255},
        {"rand_max", INT_MAX, 49}, // (r + 208) & 255 would give 207
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FireEffect::seedFrom(c.r), c.seed);
    }
}

// Which value each source of a cell is read as: the field as it was before
// the step (with this step's seeds in the bottom row) or as it is after it.
enum Snapshot { Before, After };
struct Source {
    int x, y;
    Snapshot from;
};

TEST(Fire, SpreadReadsNewLeftOldRightAndWrapsAtTheEdges) {
    constexpr int W = 5, Hs = 6; // a target smaller than the field in both directions
    SurfacePtr target = makeSurface(W, Hs, 16);
    auto f = std::make_unique<FireEffect>();
    f->target = target.get();
    f->setPreset(2); // 32 / 135: a shift cannot stand in for the division
    for (int x = 0; x < FireEffect::kWidth; ++x)
        for (int y = 0; y < H; ++y) cell(*f, x, y) = (x * 37 + y * 11 + 3) % 256;

    std::srand(99);
    std::vector<int> seeds;
    for (int x = 0; x < W; ++x) seeds.push_back(FireEffect::seedFrom(std::rand()));
    auto before = std::make_unique<FireEffect>(*f);
    for (int x = 0; x < W; ++x) cell(*before, x, Hs - 1) = seeds[x];
    std::srand(99);
    f->step();

    struct Case {
        const char* name;
        int x, y;
        Source sources[4];
    } cases[] = {
        {"x0_left_is_last_column_before", 0, 0, {{0, 1, Before}, {4, 1, Before}, {1, 1, Before}, {0, 2, Before}}},
        {"middle_left_new_right_old", 2, 1, {{2, 2, Before}, {1, 2, After}, {3, 2, Before}, {2, 3, Before}}},
        {"last_column_right_is_new_first_column", 4, 0, {{4, 1, Before}, {3, 1, After}, {0, 1, After}, {4, 2, Before}}},
        {"row_h3_reads_the_seed_below", 2, 3, {{2, 4, Before}, {1, 4, After}, {3, 4, Before}, {2, 5, Before}}},
        {"row_h2_reads_seeds_and_new_row_0", 2, 4, {{2, 5, Before}, {1, 5, After}, {3, 5, Before}, {2, 0, After}}},
        {"x0_row_h2_left_is_the_old_seed", 0, 4, {{0, 5, Before}, {4, 5, Before}, {1, 5, Before}, {0, 0, After}}},
        {"seed_row_renewed_from_rows_0_and_1", 2, 5, {{2, 0, After}, {1, 0, After}, {3, 0, Before}, {2, 1, After}}},
        {"x0_seed_row", 0, 5, {{0, 0, After}, {4, 0, Before}, {1, 0, Before}, {0, 1, After}}},
        {"last_column_seed_row", 4, 5, {{4, 0, After}, {3, 0, After}, {0, 0, After}, {4, 1, After}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sum = 0;
        for (const Source& s : c.sources) sum += cell(s.from == Before ? *before : *f, s.x, s.y);
        EXPECT_EQ(cell(*f, c.x, c.y), sum * 32 / 135);
    }
    // Cells outside the target are neither read nor written.
    EXPECT_EQ(cell(*f, W, 0), cell(*before, W, 0));
    EXPECT_EQ(cell(*f, 0, Hs), cell(*before, 0, Hs));
    EXPECT_EQ(cell(*f, FireEffect::kWidth - 1, H - 1), cell(*before, FireEffect::kWidth - 1, H - 1));
}

TEST(Fire, DrawsEveryCellThroughThePalette) {
    SurfacePtr target = makeSurface(7, 5, 16);
    std::memset(target->pixels, 0xA5, size_t(target->pitch) * target->h);
    auto f = std::make_unique<FireEffect>();
    f->target = target.get();
    for (int v = 0; v < 256; ++v) f->palette[v] = 0x10000 | (v * 251 + 7); // the high half is dropped
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y) cell(*f, x, y) = (x * 50 + y * 13) % 256;
    f->step();
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y)
            ASSERT_EQ(gfxGetPixel(target.get(), x, y), Uint32(f->palette[cell(*f, x, y)]) & 0xFFFF)
                << x << "," << y;
}

TEST(Fire, SeedsRepeatFromRunToRun) {
    SurfacePtr target = makeSurface(16, 12, 16);
    auto first = std::make_unique<FireEffect>(), second = std::make_unique<FireEffect>();
    first->target = second->target = target.get();
    std::srand(1); // the sequence of a program that never seeds
    for (int i = 0; i < 5; ++i) first->step();
    std::srand(1);
    for (int i = 0; i < 5; ++i) second->step();
    EXPECT_EQ(std::memcmp(first->heat, second->heat, sizeof first->heat), 0);
    bool burning = false;
    for (Sint32 v : first->heat) burning = burning || v != 0;
    EXPECT_TRUE(burning);
}

TEST(Fire, StepWithoutTargetDoesNothing) {
    auto f = std::make_unique<FireEffect>();
    f->step();
    for (Sint32 v : f->heat) ASSERT_EQ(v, 0);
}

TEST(Fire, TargetLargerThanTheFieldIsDrawnOnlyOverTheField) {
    SurfacePtr target = makeSurface(330, 250, 16);
    std::memset(target->pixels, 0x5A, size_t(target->pitch) * target->h);
    auto f = std::make_unique<FireEffect>();
    f->target = target.get();
    f->palette[0] = 0x1234;
    f->step();
    EXPECT_EQ(gfxGetPixel(target.get(), 319, 239), 0x1234u);
    EXPECT_EQ(gfxGetPixel(target.get(), 320, 0), 0x5A5Au);
    EXPECT_EQ(gfxGetPixel(target.get(), 0, 240), 0x5A5Au);
}

} // namespace

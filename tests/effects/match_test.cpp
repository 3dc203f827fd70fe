// The fast forms against the plain oracle, frame after frame, byte for byte, on every pixel size.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "column_draw.h"
#include "effects_oracle.h"
#include "effects_test_util.h"
#include "test_support.h"

namespace {

// Each case runs once per level of the forms: the plain ones (on ARM, the
// handheld's own), and the AVX2 and AVX-512 ones where this processor has them.
class FastMatchesOracle : public testing::TestWithParam<EffectsLevel> {
protected:
    void SetUp() override {
        if (effectsBestLevel() < GetParam())
            GTEST_SKIP() << "no " << effectsLevelName(GetParam()) << " on this processor";
        effectsCapLevel(GetParam());
        ASSERT_EQ(effectsLevel(), GetParam());
    }
    void TearDown() override { effectsCapLevel(EffectsLevel::Avx512); }
};

INSTANTIATE_TEST_SUITE_P(Forms, FastMatchesOracle,
                         testing::Values(EffectsLevel::Plain, EffectsLevel::Avx2, EffectsLevel::Avx512),
                         [](const testing::TestParamInfo<EffectsLevel>& info) {
                             return std::string(effectsLevelName(info.param));
                         });

TEST(EffectsLevels, CapHoldsTheFormsBelowWhatTheProcessorHas) {
    const struct {
        EffectsLevel cap;
        const char* name;
    } cases[] = {{EffectsLevel::Plain, "plain"}, {EffectsLevel::Avx2, "avx2"}, {EffectsLevel::Avx512, "avx512"}};
    for (const auto& c : cases) {
        effectsCapLevel(c.cap);
        EXPECT_EQ(effectsLevel(), std::min(c.cap, effectsBestLevel())) << c.name;
        EXPECT_STREQ(effectsLevelName(c.cap), c.name);
    }
    effectsCapLevel(EffectsLevel::Avx512);
    EXPECT_EQ(effectsLevel(), effectsBestLevel());
}

struct Target {
    int w, h, bitsPerPixel;
};

// Palette values with bits in every byte, so a dropped or misplaced byte shows.
Sint32 patternValue(int v) { return Sint32(0x9E3779B9u * Uint32(v + 1)); }

// Runs the oracle and the real step side by side on twins from the same field.
void expectFireMatches(const Target& size, const std::vector<int>& presets, int framesPerPreset) {
    SurfacePtr fastScreen = makeSurface(size.w, size.h, size.bitsPerPixel);
    SurfacePtr plainScreen = makeSurface(size.w, size.h, size.bitsPerPixel);
    auto fast = std::make_unique<FireEffect>(), plain = std::make_unique<FireEffect>();
    fast->target = fastScreen.get();
    plain->target = plainScreen.get();
    for (int v = 0; v < 256; ++v) fast->palette[v] = plain->palette[v] = patternValue(v);
    int frame = 0;
    for (int preset : presets) {
        fast->setPreset(preset);
        plain->setPreset(preset);
        for (int i = 0; i < framesPerPreset; ++i, ++frame) {
            std::srand(frame + 1); // both consume the same rand() sequence
            oracle::fireStep(*plain);
            std::srand(frame + 1);
            fast->step();
            ASSERT_EQ(std::memcmp(fast->heat, plain->heat, sizeof fast->heat), 0)
                << "preset " << preset << " frame " << frame;
            ASSERT_EQ(surfaceBytes(fastScreen.get()), surfaceBytes(plainScreen.get()))
                << "preset " << preset << " frame " << frame;
        }
    }
}

TEST_P(FastMatchesOracle, FireEveryPresetOnTheScreen) {
    for (int preset = 0; preset <= 10; ++preset) {
        SCOPED_TRACE(preset);
        expectFireMatches({320, 240, 16}, {preset}, 300);
    }
}

// Pairs of no preset that still scale exactly (4 * multiplier <= divisor),
// whose shifts (1, 12, 15, 18) are and are not among the presets'.
TEST_P(FastMatchesOracle, FireWithPairsOfNoPreset) {
    const struct {
        Sint32 multiplier, divisor;
    } pairs[] = {{0, 9}, {1, 6}, {1, 21}, {3, 1000}};
    SurfacePtr fastScreen = makeSurface(320, 240, 16), plainScreen = makeSurface(320, 240, 16);
    auto fast = std::make_unique<FireEffect>(), plain = std::make_unique<FireEffect>();
    fast->target = fastScreen.get();
    plain->target = plainScreen.get();
    for (int v = 0; v < 256; ++v) fast->palette[v] = plain->palette[v] = patternValue(v);
    int frame = 0;
    for (const auto& pair : pairs) {
        fast->multiplier = plain->multiplier = pair.multiplier;
        fast->divisor = plain->divisor = pair.divisor;
        for (int i = 0; i < 40; ++i, ++frame) {
            std::srand(frame + 1);
            oracle::fireStep(*plain);
            std::srand(frame + 1);
            fast->step();
            ASSERT_EQ(std::memcmp(fast->heat, plain->heat, sizeof fast->heat), 0)
                << pair.multiplier << "/" << pair.divisor << " frame " << frame;
            ASSERT_EQ(surfaceBytes(fastScreen.get()), surfaceBytes(plainScreen.get()))
                << pair.multiplier << "/" << pair.divisor << " frame " << frame;
        }
    }
}

TEST_P(FastMatchesOracle, FireThroughTheDemosPresetSwitches) {
    expectFireMatches({320, 240, 16}, {2, 5, 7, 9, 8, 6, 4}, 60);
}

TEST_P(FastMatchesOracle, FireOnEveryPixelSizeAndOddTargets) {
    const Target targets[] = {
        {320, 240, 8}, {320, 240, 24}, {320, 240, 32}, {1, 1, 16},   {1, 7, 16},   {2, 2, 16},
        {2, 3, 16},    {3, 2, 16},     {7, 5, 24},     {13, 17, 16}, {320, 3, 16}, {5, 240, 32},
        {319, 239, 16}, {9, 10, 16},   {4, 6, 16},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(testing::Message() << t.w << "x" << t.h << "x" << t.bitsPerPixel);
        expectFireMatches(t, {10, 0, 7}, 30);
    }
}

TEST_P(FastMatchesOracle, PlasmaOverAFullCycleInEveryQuarter) {
    for (int bpp : {16, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        SurfacePtr fastScreen = makeSurface(320, 240, bpp), plainScreen = makeSurface(320, 240, bpp);
        auto p = std::make_unique<PlasmaEffect>();
        SurfacePtr rgb32 = makeRgb32(1, 1);
        p->initPalette(bpp == 32 ? rgb32->format : fastScreen->format);
        p->initTable();
        VirtualClock clock;
        const int steps = bpp == 16 ? 256 : 16;
        for (int step = 0; step < steps; ++step) {
            clock.set(Uint32(step * 10 + step % 10)); // every step, at varying milliseconds within it
            for (int q = 0; q < 4; ++q) {
                const int x0 = q % 2 * 160, y0 = q / 2 * 120;
                oracle::plasmaDraw(*p, plainScreen.get(), x0, y0);
                p->draw(fastScreen.get(), x0, y0);
            }
            ASSERT_EQ(surfaceBytes(fastScreen.get()), surfaceBytes(plainScreen.get())) << "step " << step;
        }
    }
}

struct TrailsPair {
    std::unique_ptr<BobTrails> fast, plain;
    ~TrailsPair() {
        if (fast) releaseBobs(*fast);
        if (plain) releaseBobs(*plain);
    }
};

void initPair(TrailsPair& pair, const std::string& folder, SDL_Surface* fastScreen, SDL_Surface* plainScreen) {
    testScreen();
    WorkingDir in(folder);
    pair.fast = std::make_unique<BobTrails>();
    pair.plain = std::make_unique<BobTrails>();
    ASSERT_TRUE(pair.fast->init(fastScreen));
    ASSERT_TRUE(pair.plain->init(plainScreen));
}

void expectTrailsMatch(TrailsPair& pair, SDL_Surface* fastScreen, SDL_Surface* plainScreen, int frames) {
    VirtualClock clock;
    for (int frame = 0; frame < frames; ++frame) {
        clock.set(Uint32(1 + frame * 17)); // frame 647 falls on 11000 ms: a skipped frame
        oracle::bobsDraw(*pair.plain);
        pair.fast->draw();
        ASSERT_EQ(pair.fast->pathIndex, pair.plain->pathIndex) << "frame " << frame;
        ASSERT_EQ(std::memcmp(pair.fast->age, pair.plain->age, sizeof pair.fast->age), 0) << "frame " << frame;
        ASSERT_EQ(surfaceBytes(fastScreen), surfaceBytes(plainScreen)) << "frame " << frame;
    }
}

TEST_P(FastMatchesOracle, BobTrailsOverMoreThanAPathCycle) {
    const std::string folder = bobFolder("bob_match", kSmallBobW, kSmallBobH, smallBobPixels());
    SurfacePtr fastScreen = makeScreenSurface(), plainScreen = makeScreenSurface();
    TrailsPair pair;
    initPair(pair, folder, fastScreen.get(), plainScreen.get());
    expectTrailsMatch(pair, fastScreen.get(), plainScreen.get(), 1100);
}

TEST_P(FastMatchesOracle, LargeBobTrailsAcrossTheEdges) {
    constexpr int W = 60, Hb = 70;
    std::vector<Uint32> rgb(W * Hb);
    for (int k = 0; k < Hb; ++k)
        for (int i = 0; i < W; ++i) rgb[k * W + i] = (i * i + k * k) % 97 < 30 ? kGreen : 0x30C050;
    const std::string folder = bobFolder("bob_match_large", W, Hb, rgb);
    SurfacePtr fastScreen = makeRgb32(320, 240), plainScreen = makeRgb32(320, 240);
    TrailsPair pair;
    initPair(pair, folder, fastScreen.get(), plainScreen.get());
    for (BobTrails* t : {pair.fast.get(), pair.plain.get()})
        for (int i = 0; i < Bob::kPathLength; ++i) { // sweeps up to the inclusive corner 320, 240
            t->bob[0].pathX[i] = 200 + i % 121;
            t->bob[0].pathY[i] = 150 + i % 91;
            t->bob[1].pathX[i] = i % 330 - 5;
            t->bob[1].pathY[i] = 240 - i % 250;
        }
    expectTrailsMatch(pair, fastScreen.get(), plainScreen.get(), 512);
}

// Ages written by hand, as anyone may: mostly cold, with warm cells at the
// first or last row of a block in any column of a group, on screens smaller
// than the buffer in both directions and with other pixel sizes.
TEST_P(FastMatchesOracle, HandSetAgesOnScreensOfEverySize) {
    const std::string folder = bobFolder("bob_match_ages", kSmallBobW, kSmallBobH, smallBobPixels());
    const Target targets[] = {{320, 240, 16}, {100, 50, 16}, {317, 233, 16}, {13, 240, 16}, {320, 7, 24}, {64, 64, 8}};
    for (const Target& t : targets) {
        SCOPED_TRACE(testing::Message() << t.w << "x" << t.h << "x" << t.bitsPerPixel);
        SurfacePtr fastScreen = makeSurface(t.w, t.h, t.bitsPerPixel), plainScreen = makeSurface(t.w, t.h, t.bitsPerPixel);
        TrailsPair pair;
        initPair(pair, folder, fastScreen.get(), plainScreen.get());
        for (BobTrails* trails : {pair.fast.get(), pair.plain.get()}) {
            std::fill(std::begin(trails->age), std::end(trails->age), 255);
            for (int n = 0; n < 96; ++n) {
                const int x = n * 37 % BobTrails::kWidth, y = n * 53 % 30 * 8 + (n % 2 ? 7 : 0);
                trails->age[x * BobTrails::kHeight + y] = n % 3 ? 254 : n % 255;
            }
            for (int i = 0; i < Bob::kPathLength; ++i) trails->bob[0].pathX[i] = trails->bob[1].pathX[i] = -1; // no stamps
        }
        VirtualClock clock;
        for (int frame = 0; frame < 3; ++frame) {
            clock.set(Uint32(1 + frame * 17));
            oracle::bobsDraw(*pair.plain);
            pair.fast->draw();
            ASSERT_EQ(std::memcmp(pair.fast->age, pair.plain->age, sizeof pair.fast->age), 0) << "frame " << frame;
            ASSERT_EQ(surfaceBytes(fastScreen.get()), surfaceBytes(plainScreen.get())) << "frame " << frame;
        }
    }
}

// Ages outside 0..255 (which the oracle cannot take) in otherwise cold
// blocks: only 255 itself is cold. Each draws as its value modulo 256 and
// ages by one while below 255.
TEST_P(FastMatchesOracle, AgesOutsideTheRampDrawModulo256) {
    const std::string folder = bobFolder("bob_match_ages", kSmallBobW, kSmallBobH, smallBobPixels());
    SurfacePtr screen = makeScreenSurface(), unused = makeScreenSurface();
    TrailsPair pair;
    initPair(pair, folder, screen.get(), unused.get());
    BobTrails& trails = *pair.fast;
    for (int k = 0; k < 256; ++k) trails.palette[k] = 0x100 * Uint32(k) + 7; // every entry distinct
    std::fill(std::begin(trails.age), std::end(trails.age), 255);
    for (int i = 0; i < Bob::kPathLength; ++i) trails.bob[0].pathX[i] = trails.bob[1].pathX[i] = -1;
    const Sint32 values[] = {511, -1, 256, -255, INT_MIN, INT_MAX, 767};
    for (int n = 0; n < 7; ++n) trails.age[(8 * n + 3) * BobTrails::kHeight + 16 * n + 5] = values[n];
    VirtualClock clock(1);
    trails.draw();
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(values[n]);
        const int x = 8 * n + 3, y = 16 * n + 5;
        EXPECT_EQ(Sint64(trails.age[x * BobTrails::kHeight + y]), Sint64(values[n]) + (values[n] < 255));
        EXPECT_EQ(gfxGetPixel(screen.get(), x, y), Uint16(trails.palette[values[n] & 255]));
        EXPECT_EQ(gfxGetPixel(screen.get(), x, y + 1), Uint16(trails.palette[255])); // its cold neighbour
    }
}

} // namespace

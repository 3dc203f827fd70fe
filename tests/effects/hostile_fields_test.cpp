// Effects given hostile files and hand-set fields: palette files that never end, pairs no preset has.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "bob_trails.h"
#include "fire.h"
#include "fire_palette.h"
#include "fire_sentinels.h"
#include "gfx.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
TEST(PaletteFile, LongLinesEndTheReadingAsAReadErrorWould) {
    const std::string longest(kPaletteMaxLineBytes - 2, ' '); // with "42": exactly the limit
    struct Case {
        const char* name;
        std::string text;
        std::vector<Sint32> entries; // entries 0.. in order; the rest stay untouched
    } cases[] = {
        {"longest_line_is_read", "1\n" + longest + "42\n3", {1, 42, 3}},
        {"one_byte_longer_stops_there", "1\n" + longest + "42 \n3", {1}},
        {"ten_megabytes_of_digits", "5\n" + std::string(10 << 20, '7') + "\n6\n", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = fireWithSentinels();
        EXPECT_TRUE(f->readPalette(writeTempFile(std::string(c.name) + ".txt", c.text).c_str()));
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ(f->palette[k], k < c.entries.size() ? c.entries[k] : kUntouched) << "entry " << k;
    }
}

// The exact quotient of the spread, wrapped to 32 bits, in 128-bit arithmetic
// (which 32-bit targets lack: there the test below is skipped, and the same
// code was checked on a 64-bit host).
#ifdef __SIZEOF_INT128__
Sint32 wideScale(Sint64 s, Sint32 m, Sint32 d) {
    const __int128 q = static_cast<__int128>(s) * m / d;
    return static_cast<Sint32>(static_cast<Uint32>(static_cast<unsigned __int128>(q)));
}
#else
Sint32 wideScale(Sint64, Sint32, Sint32) { return 0; }
#endif

// 1345664309 / 181 once overflowed the plain spread's signed 64-bit product.
TEST(FireFields, HandSetPairsScaleWithoutOverflow) {
#ifndef __SIZEOF_INT128__
    GTEST_SKIP() << "no 128-bit integers to compute the expected heats with";
#endif
    struct Case {
        const char* name;
        Sint32 multiplier, divisor;
    } cases[] = {
        {"pair_that_overflowed", 1345664309, 181},
        {"largest_multiplier_divisor_1", INT_MAX, 1},
        {"int_min_over_minus_one", INT_MIN, -1},
        {"negative_divisor", 7, -3},
        {"int_min_divisor", 123456789, INT_MIN},
    };
    constexpr int W = 4, H = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr target = makeSurface(W, H, 16);
        auto f = std::make_unique<FireEffect>();
        f->target = target.get();
        f->multiplier = c.multiplier;
        f->divisor = c.divisor;
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) f->heat[x * FireEffect::kHeight + y] = (x + y) % 2 ? INT_MAX : INT_MIN + x;
        for (int step = 0; step < 3; ++step) {
            // The next step recomputed cell by cell from a copy, as the plain spread reads it.
            auto expected = std::make_unique<FireEffect>(*f);
            std::srand(7 + step);
            for (int x = 0; x < W; ++x) expected->heat[x * FireEffect::kHeight + H - 1] = FireEffect::seedFrom(std::rand());
            Sint32* e = expected->heat;
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < H; ++y) {
                    auto at = [&](int cx, int cy) { return Sint64(e[((cx + W) % W) * FireEffect::kHeight + cy % H]); };
                    const Sint64 s = at(x, y + 1) + at(x - 1, y + 1) + at(x + 1, y + 1) + at(x, y + 2);
                    e[x * FireEffect::kHeight + y] = wideScale(s, c.multiplier, c.divisor);
                }
            std::srand(7 + step);
            f->step();
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < H; ++y)
                    ASSERT_EQ(f->heat[x * FireEffect::kHeight + y], e[x * FireEffect::kHeight + y])
                        << "step " << step << " cell " << x << "," << y;
        }
    }
}

// The fast forms' quotient for a preset pair: the smallest shift whose
// rounded-up factor is exact for every sum of heats 0..255, applied to any
// sum as the forms apply it (32-bit wrap).
struct SumScale {
    Uint32 factor = 0;
    int shift = 0;
};
SumScale sumScaleOf(Sint32 m, Sint32 d) {
    for (int k = 1; k < 32; ++k) {
        const Uint64 f = ((Uint64(m) << k) + Uint64(d) - 1) / Uint64(d);
        bool exact = true;
        for (Uint32 s = 0; s <= 1020 && exact; ++s) exact = (s * Uint32(f)) >> k == s * Uint32(m) / Uint32(d);
        if (exact) return {Uint32(f), k};
    }
    return {};
}

// Hand-set heats outside 0..255 with a preset pair: sums inside and outside
// 0..1020 side by side, some wrapping past 32 bits. Each form scales every
// sum alike, whether it looks sums up in a table or multiplies.
TEST(FireFields, HandSetHeatsOutsideTheRangeScaleAsThePresetsScale) {
    struct Case {
        const char* name;
        int w, h, preset;
        Sint32 (*heat)(int x, int y);
    } cases[] = {
        {"near_the_range", 12, 18, 6, [](int x, int y) { return Sint32((x * 7919 + y * 104729) % 1100 - 400); }},
        {"wrapping_sums", 9, 17, 2,
         [](int x, int y) { return (x + 2 * y) % 5 == 0 ? INT_MAX - x : Sint32((x * 31 + y * 17) % 256); }},
        {"one_cell_far_out", 16, 240, 10, [](int x, int y) { return x == 7 && y == 100 ? -5000 : Sint32((x + y) % 256); }},
        {"far_out_in_the_last_rows", 16, 240, 5,
         [](int x, int y) { return x == 9 && y == 237 ? INT_MIN : Sint32((x * 3 + y) % 256); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr target = makeSurface(c.w, c.h, 16);
        auto f = std::make_unique<FireEffect>();
        f->target = target.get();
        f->setPreset(c.preset);
        const SumScale scale = sumScaleOf(f->multiplier, f->divisor);
        ASSERT_NE(scale.shift, 0);
        for (int x = 0; x < c.w; ++x)
            for (int y = 0; y < c.h; ++y) f->heat[x * FireEffect::kHeight + y] = c.heat(x, y);
        for (int step = 0; step < 3; ++step) {
            auto expected = std::make_unique<FireEffect>(*f);
            std::srand(11 + step);
            for (int x = 0; x < c.w; ++x)
                expected->heat[x * FireEffect::kHeight + c.h - 1] = FireEffect::seedFrom(std::rand());
            Sint32* e = expected->heat;
            auto at = [&](int x, int y) { return Uint32(e[((x + c.w) % c.w) * FireEffect::kHeight + y % c.h]); };
            for (int x = 0; x < c.w; ++x)
                for (int y = 0; y < c.h; ++y) {
                    const Uint32 s = at(x, y + 1) + at(x - 1, y + 1) + at(x + 1, y + 1) + at(x, y + 2);
                    e[x * FireEffect::kHeight + y] = Sint32((s * scale.factor) >> scale.shift);
                }
            std::srand(11 + step);
            f->step();
            for (int x = 0; x < c.w; ++x)
                for (int y = 0; y < c.h; ++y)
                    ASSERT_EQ(f->heat[x * FireEffect::kHeight + y], e[x * FireEffect::kHeight + y])
                        << "step " << step << " cell " << x << "," << y;
        }
    }
}

TEST(BobImage, HugeHeaderIsRefusedBeforeReading) {
    testScreen();
    std::string header = "BM";
    auto put32 = [&](Uint32 v) {
        for (int k = 0; k < 4; ++k) header += char(v >> (8 * k));
    };
    put32(54), put32(0), put32(54), put32(40), put32(30000), put32(30000);
    header += std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    const std::string path = writeTempFile("huge_bob.bmp", header);
    Bob bob;
    const auto start = Clock::now();
    EXPECT_FALSE(bob.load(path.c_str()));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_STREQ(SDL_GetError(), "image too large (30000\u00d730000)");
    EXPECT_EQ(bob.keyed, nullptr);
    EXPECT_EQ(bob.raw, nullptr);
}

} // namespace

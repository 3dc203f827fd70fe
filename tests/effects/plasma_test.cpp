// The plasma: the phase table and palette from their constants, the 10 ms rotation, the block's placement.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "effects_test_util.h"
#include "gfx.h"
#include "plasma.h"
#include "test_support.h"

namespace {

// The phase table is stored column by column: cell (x, y) is at x * PH + y.
constexpr int PH = PlasmaEffect::kHeight;

// The format matters to the palette alone; the phases are the same for every surface. Both have to
// be filled before a draw.
std::unique_ptr<PlasmaEffect> readyPlasma(const SDL_PixelFormat* format) {
    auto p = std::make_unique<PlasmaEffect>();
    p->initPalette(format);
    p->initTable();
    return p;
}

TEST(Plasma, PhaseTableSamples) {
    struct Case {
        const char* name;
        int x, y;
        Sint32 phase;
    } cases[] = {
        {"origin", 0, 0, 128},       {"one_right", 1, 0, 135},  {"one_down", 0, 1, 135},
        {"maximum", 12, 12, 255},    {"minimum", 37, 37, 0},    {"last_cell", 159, 119, 230},
    };
    SurfacePtr s = makeRgb32(1, 1);
    auto p = readyPlasma(s->format);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p->phase[c.x * PH + c.y], c.phase);
    }
    // A palette index is the step plus the phase, modulo 256, so phases have to stay within one
    // turn of the palette.
    for (Sint32 v : p->phase) ASSERT_TRUE(v >= 0 && v <= 255);
}

TEST(Plasma, PaletteSamplesFrom3Point1415) {
    struct Case {
        const char* name;
        int entry;
        Uint32 rgb; // 0xRRGGBB on a 32-bit surface: green is half of red
    } cases[] = {
        {"entry0", 0, 0x804000},
        {"entry64_just_short_of_256", 64, 0xFF7F00},
        {"entry59_first_at_255", 59, 0xFF7F00},
        {"entry69_last_at_255", 69, 0xFF7F00},
        {"entry128", 128, 0x804000},
        {"entry187_first_black", 187, 0x000000},
        {"entry192", 192, 0x000000},
        {"entry197_last_black", 197, 0x000000},
        {"entry255", 255, 0x7C3E00},
    };
    SurfacePtr s = makeRgb32(1, 1);
    auto p = readyPlasma(s->format);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p->palette[c.entry], c.rgb);
    }
    // With the samples at 59 and 69, these two neighbours pin both ends of the brightest stretch;
    // a slightly different constant would shift them.
    EXPECT_NE(p->palette[58], 0xFF7F00u);
    EXPECT_NE(p->palette[70], 0xFF7F00u);
    // On the demo's 16-bit screen the same colours go through its format.
    auto screenPlasma = readyPlasma(testScreen()->format);
    EXPECT_EQ(screenPlasma->palette[64], SDL_MapRGB(testScreen()->format, 255, 127, 0));
}

// The entry is (ms / 10 + phase) % 256. At 2559 ms that is (255 + 128) % 256 = 127 for the origin,
// and at 2560 ms the cycle closes at 128 again. 1024000 ms is exactly 400 cycles.
TEST(Plasma, PaletteRotatesOneEntryEvery10Ms) {
    struct Case {
        const char* name;
        Uint32 ms;
        int entryAtOrigin; // the block's top-left pixel, phase 128
    } cases[] = {
        {"start", 0, 128},        {"still_step_0", 9, 128},  {"one_step", 10, 129},
        {"last_of_cycle", 2559, 127}, {"full_cycle", 2560, 128}, {"late", 1024000, 128},
    };
    SurfacePtr target = makeSurface(160, 120, 16);
    auto p = readyPlasma(target->format);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock(c.ms);
        p->draw(target.get(), 0, 0);
        // A 16-bit pixel holds the low 16 bits of the palette value, so the expected value is cut
        // the same way.
        EXPECT_EQ(gfxGetPixel(target.get(), 0, 0), p->palette[c.entryAtOrigin] & 0xFFFF);
        // (12, 12) has phase 255 and runs one entry behind the origin's neighbour.
        EXPECT_EQ(gfxGetPixel(target.get(), 12, 12), p->palette[(c.entryAtOrigin + 127) % 256] & 0xFFFF);
    }
}

// A clock that moves 10 ms at every read shows whether a draw reads it once.
Uint32 hurriedClock() {
    // The count lasts for the whole run and direct calls advance it too, so a test has to derive
    // the expected step from a call of its own.
    static Uint32 ms = 0;
    return ms += 10;
}

TEST(Plasma, ReadsTheClockOnceAndFillsOnlyItsQuarter) {
    struct Case {
        const char* name;
        int x0, y0;
    } cases[] = {{"top_left", 0, 0}, {"top_right", 160, 0}, {"bottom_left", 0, 120}, {"bottom_right", 160, 120}};
    SDL_Surface* screen = testScreen();
    auto p = readyPlasma(screen->format);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill value marks pixels the draw has not touched; the other three quarters must
        // still hold it afterwards.
        gfxFillRect(screen, 0, 0, 320, 240, 0xBEEF);
        gfxSetClockSource(&hurriedClock);
        // If this call returns 10, the draw reads 20 and t is 2. A draw that read the clock again
        // for later pixels would show them from step 3 on, and the comparison below would fail.
        const Uint32 t = hurriedClock() / 10 + 1; // the draw's own read comes next
        p->draw(screen, c.x0, c.y0);
        // Taken out before the checks, because a failing ASSERT returns from the test and would
        // leave the hurried clock in place for later ones.
        gfxSetClockSource(nullptr);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= c.x0 && x < c.x0 + 160 && y >= c.y0 && y < c.y0 + 120;
                const Uint32 want =
                    inside ? p->palette[(t + p->phase[(x - c.x0) * PH + (y - c.y0)]) % 256] & 0xFFFF : 0xBEEF;
                ASSERT_EQ(gfxGetPixel(screen, x, y), want) << x << "," << y;
            }
    }
}

TEST(Plasma, BlockReachingPastTheTargetIsCut) {
    SurfacePtr target = makeSurface(100, 50, 16);
    // Cleared over the full pitch, so that a pixel no block covers reads 0 at the end.
    std::memset(target->pixels, 0, size_t(target->pitch) * target->h);
    auto p = readyPlasma(target->format);
    // At 0 ms the step is 0, so each pixel shows the palette entry of its bare phase.
    VirtualClock clock(0);
    p->draw(target.get(), 40, 30); // block cells (0..59, 0..19) land inside
    // Here the block's last 10 columns and rows land inside: cell (159, 119) falls on (9, 9).
    // Pixel (10, 10) is just past that corner and left of the first block, so it keeps its 0.
    p->draw(target.get(), -150, -110);
    // A missing target is accepted and ignored.
    p->draw(nullptr, 0, 0);
    EXPECT_EQ(gfxGetPixel(target.get(), 40, 30), p->palette[128] & 0xFFFF);
    EXPECT_EQ(gfxGetPixel(target.get(), 99, 49), p->palette[p->phase[59 * PH + 19]] & 0xFFFF);
    EXPECT_EQ(gfxGetPixel(target.get(), 9, 9), p->palette[p->phase[159 * PH + 119]] & 0xFFFF);
    EXPECT_EQ(gfxGetPixel(target.get(), 10, 10), 0u);
}

} // namespace

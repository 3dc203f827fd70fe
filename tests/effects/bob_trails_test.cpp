// Bob trails: the ramp, loading, stamping and aging, and whole frames with the skip and the path index.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bob_trails.h"
#include "effects_test_util.h"
#include "gfx.h"
#include "test_support.h"

namespace {

constexpr int BH = BobTrails::kHeight;

struct Point {
    int x, y;
};

Sint32 ageAt(const BobTrails& t, int x, int y) { return t.age[x * BH + y]; }

bool smallBobCovers(int i, int k) { return smallBobPixels()[k * kSmallBobW + i] != kGreen; }

// Effects live on the heap (the age buffer alone is 300 KB); their bob
// surfaces are freed when the test ends.
struct TrailsDeleter {
    void operator()(BobTrails* t) const {
        releaseBobs(*t);
        delete t;
    }
};
using TrailsPtr = std::unique_ptr<BobTrails, TrailsDeleter>;

// A BobTrails initialised on screen with the image in folder; init's result in ok.
TrailsPtr initIn(const std::string& folder, SDL_Surface* screen, bool* ok = nullptr) {
    testScreen(); // the keyed copy is converted to the display format
    TrailsPtr t(new BobTrails);
    WorkingDir in(folder);
    const bool loaded = in.entered() && t->init(screen);
    if (ok) *ok = loaded;
    return t;
}

std::string smallBobFolder() {
    static const std::string folder = bobFolder("bob_small", kSmallBobW, kSmallBobH, smallBobPixels());
    return folder;
}

TEST(BobTrails, ConstructionSetsCountAndIndexOnly) {
    TrailsPtr t(new BobTrails);
    EXPECT_EQ(t->bobCount, 2);
    EXPECT_EQ(t->pathIndex, 0);
    EXPECT_EQ(t->screen, nullptr);
    EXPECT_EQ(t->bob[1].keyed, nullptr);
}

TEST(BobTrails, InitBuildsTheRampAColdBufferAndBothPaths) {
    SurfacePtr screen = makeRgb32(320, 240); // 0xRRGGBB: the ramp's colours read back exactly
    TrailsPtr t(new BobTrails);
    t->palette[0] = 0xDEAD;
    t->pathIndex = 7;
    {
        WorkingDir in(smallBobFolder());
        testScreen();
        EXPECT_TRUE(t->init(screen.get()));
    }
    struct Case {
        const char* name;
        int age;
        Uint32 rgb;
    } cases[] = {
        {"age1_nearly_white", 1, 0xFFFEFE}, {"age64", 64, 0xFF8080},  {"age128_red", 128, 0xFF0000},
        {"age129", 129, 0xFC0000},          {"age254", 254, 0x020000}, {"age255_black", 255, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->palette[c.age], c.rgb);
    }
    EXPECT_EQ(t->palette[0], 0xDEADu); // never written, never shown
    for (Sint32 a : t->age) ASSERT_EQ(a, 255);
    EXPECT_EQ(t->pathIndex, 7);
    EXPECT_EQ(t->screen, screen.get());
    EXPECT_EQ(t->bob[0].pathX[0], 137); // kind 1
    EXPECT_EQ(t->bob[0].pathY[128], 131);
    EXPECT_EQ(t->bob[1].pathX[0], 161); // kind 3
    EXPECT_EQ(t->bob[1].pathX[128], 230);
    for (const Bob& b : t->bob) {
        ASSERT_NE(b.keyed, nullptr);
        ASSERT_NE(b.raw, nullptr);
        EXPECT_EQ(b.raw->format->BytesPerPixel, 3); // the file's own format
        EXPECT_EQ(b.keyed->format->BytesPerPixel, testScreen()->format->BytesPerPixel);
    }
    releaseBobs(*t);
}

TEST(BobTrails, MissingImageIsReportedAndDrawSkipsTheBobs) {
    const std::string empty = tempDir() + "/bob_missing";
    std::filesystem::create_directory(empty);
    SurfacePtr screen = makeScreenSurface();
    bool ok = true;
    TrailsPtr t = initIn(empty, screen.get(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(t->bob[0].keyed, nullptr);
    EXPECT_EQ(t->bob[1].raw, nullptr);
    EXPECT_EQ(t->bob[1].pathX[0], 161); // the paths are made all the same

    VirtualClock clock(5);
    std::memset(screen->pixels, 0x77, size_t(screen->pitch) * 240);
    t->draw();
    EXPECT_EQ(t->pathIndex, 1);
    EXPECT_EQ(gfxGetPixel(screen.get(), 140, 104), t->palette[255]); // black where the bob would be
    for (Sint32 a : t->age) ASSERT_EQ(a, 255);

    TrailsPtr none(new BobTrails);
    EXPECT_FALSE(none->init(nullptr));
    none->draw(); // no screen: nothing to do
    EXPECT_EQ(none->pathIndex, 0);
}

TEST(BobTrails, DecayAgesEveryCellBelow255) {
    struct Case {
        const char* name;
        Sint32 before, after;
    } cases[] = {{"just_covered", 0, 1}, {"nearly_white", 1, 2}, {"almost_cold", 254, 255}, {"cold_stays", 255, 255}};
    TrailsPtr t(new BobTrails);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(t->age), std::end(t->age), c.before);
        t->age[319 * BH + 239] = 100; // the last cell is aged too
        t->decay();
        EXPECT_EQ(ageAt(*t, 0, 0), c.after);
        EXPECT_EQ(ageAt(*t, 123, 45), c.after);
        EXPECT_EQ(ageAt(*t, 319, 239), 101);
    }
}

TEST(BobTrails, StampZeroesTheShapeAndLeavesGreenCellsAlone) {
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(smallBobFolder(), screen.get());
    t->stamp(1, 10, 20);
    for (int x = 8; x < 18; ++x)
        for (int y = 18; y < 27; ++y) {
            const int i = x - 10, k = y - 20;
            const bool covered = i >= 0 && i < kSmallBobW && k >= 0 && k < kSmallBobH && smallBobCovers(i, k);
            ASSERT_EQ(ageAt(*t, x, y), covered ? 0 : 255) << x << "," << y;
        }
}

// A bob much larger than the paths allow, stamped across every edge.
TEST(BobTrails, StampClipsAtTheBufferEdges) {
    constexpr int W = 100, Hb = 120;
    std::vector<Uint32> rgb(W * Hb, 0xFF0000);
    for (int k = 0; k < Hb; ++k) rgb[k * W] = kGreen; // column 0 is transparent
    const std::string folder = bobFolder("bob_large", W, Hb, rgb);
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(folder, screen.get());

    t->stamp(0, 300, 200);   // right and bottom
    t->stamp(1, -95, -115);  // left and top: only the bob's last 5 x 5 cells land
    t->stamp(0, 320, 240);   // entirely outside
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y) {
            const bool lowerRight = x > 300 && y >= 200;
            const bool upperLeft = x < 5 && y < 5;
            ASSERT_EQ(ageAt(*t, x, y), lowerRight || upperLeft ? 0 : 255) << x << "," << y;
        }
    EXPECT_EQ(t->bobCount, 2); // the fields after the buffer are intact
    EXPECT_EQ(t->pathIndex, 0);

    // Through draw: the corner bound is inclusive, the blit is clipped by SDL.
    std::fill(std::begin(t->age), std::end(t->age), 255);
    VirtualClock clock(1);
    t->bob[0].pathX[0] = 310;
    t->bob[0].pathY[0] = 235;
    t->bob[1].pathX[0] = 320;
    t->bob[1].pathY[0] = 240;
    t->draw();
    EXPECT_EQ(ageAt(*t, 311, 235), 1);
    EXPECT_EQ(ageAt(*t, 310, 235), 255); // green column
    EXPECT_EQ(t->bobCount, 2);
    EXPECT_EQ(t->pathIndex, 1);
}

TEST(BobTrails, FirstFrameIsBlackWithTheTwoBobs) {
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(smallBobFolder(), screen.get());
    std::memset(screen->pixels, 0x77, size_t(screen->pitch) * 240);
    VirtualClock clock(1);
    t->draw();

    const Point corners[2] = {{137, 102}, {161, 31}}; // point 0 of kinds 1 and 3
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y) {
            Uint32 want = t->palette[255];
            Sint32 wantAge = 255;
            for (int j = 0; j < 2; ++j) {
                const int i = x - corners[j].x, k = y - corners[j].y;
                if (i >= 0 && i < kSmallBobW && k >= 0 && k < kSmallBobH && smallBobCovers(i, k)) {
                    want = gfxGetPixel(t->bob[j].keyed, i, k);
                    wantAge = 1; // stamped to 0, then aged
                }
            }
            ASSERT_EQ(gfxGetPixel(screen.get(), x, y), want) << x << "," << y;
            ASSERT_EQ(ageAt(*t, x, y), wantAge) << x << "," << y;
        }
    EXPECT_EQ(t->palette[255], 0u);
    EXPECT_NE(gfxGetPixel(screen.get(), 138, 102), 0u); // red, not black
    EXPECT_EQ(t->pathIndex, 1);
}

TEST(BobTrails, FrameAtAMultipleOf1000MsIsSkipped) {
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(smallBobFolder(), screen.get());
    VirtualClock clock(999);
    t->draw();
    const std::vector<Sint32> ages(std::begin(t->age), std::end(t->age));

    for (Uint32 ms : {1000u, 0u, 3000u}) {
        SCOPED_TRACE(ms);
        clock.set(ms);
        std::memset(screen->pixels, 0x77, size_t(screen->pitch) * 240);
        t->draw();
        EXPECT_EQ(gfxGetPixel(screen.get(), 0, 0), 0x7777u);
        EXPECT_EQ(gfxGetPixel(screen.get(), 138, 102), 0x7777u);
        EXPECT_EQ(t->pathIndex, 1);
        EXPECT_TRUE(std::equal(ages.begin(), ages.end(), t->age));
    }
    EXPECT_EQ(ageAt(*t, 143, 105), 255);
    clock.set(1001);
    t->draw();
    EXPECT_EQ(t->pathIndex, 2);
    EXPECT_EQ(ageAt(*t, 143, 105), 1); // covered from point 1 of kind 1, (138, 102), not from point 0
}

TEST(BobTrails, PathIndexWrapsAndOutOfRangePointsAreSkipped) {
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(smallBobFolder(), screen.get());
    VirtualClock clock(7);
    t->pathIndex = 511;
    t->draw();
    EXPECT_EQ(t->pathIndex, 0);

    struct Case {
        const char* name;
        int px, py;
        bool stamped;
    } cases[] = {
        {"negative_x", -1, 50, false}, {"negative_y", 50, -1, false}, {"x_past_320", 321, 50, false},
        {"y_past_240", 50, 241, false}, {"origin", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(t->age), std::end(t->age), 255);
        t->pathIndex = 3;
        t->bob[0].pathX[3] = c.px;
        t->bob[0].pathY[3] = c.py;
        t->bobCount = 1;
        t->draw();
        EXPECT_EQ(ageAt(*t, 1, 1), c.stamped ? 1 : 255); // (1, 1) is white in the shape
        EXPECT_EQ(t->pathIndex, 4);
    }
}

TEST(BobTrails, UncoveredCellsCoolBackToBlack) {
    SurfacePtr screen = makeScreenSurface();
    TrailsPtr t = initIn(smallBobFolder(), screen.get());
    VirtualClock clock(1);
    t->draw();
    t->bobCount = 0;
    const Point cell = {137 + 1, 102 + 1};
    struct Case {
        int frames; // drawn after the stamping frame
        Sint32 age;
    } cases[] = {{1, 2}, {126, 127}, {127, 128}, {253, 254}, {254, 255}, {300, 255}};
    int drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        for (; drawn < c.frames; ++drawn) {
            clock.set(2 + drawn);
            t->draw();
        }
        EXPECT_EQ(ageAt(*t, cell.x, cell.y), c.age);
    }
    for (Sint32 a : t->age) ASSERT_EQ(a, 255);
}

} // namespace

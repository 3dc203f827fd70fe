// Golden frames: fully determined frames of the demo compared with PNG pictures stored in tests/golden/.
//
// A mismatch writes NAME_actual.png and NAME_diff.png (differing pixels red
// over a dimmed frame) into golden_mismatch/ in the working folder. When the
// pictures change on purpose (new art, say), store the new frames with
//   UPDATE_GOLDEN=1 ctest -R GoldenFrames
// and look at them before committing. The frames chosen draw no effect, so
// neither rand() nor an effect's output decides a pixel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_frames.h"
#include "png_read.h"
#include "png_write.h"

namespace {

std::string goldenDir() {
    if (const char* dir = std::getenv("GOLDEN_DIR")) return dir;
    return DEMO_GOLDEN_DIR; // not from __FILE__: the build keeps the source folder's name out of it
}

void writeDiff(const RgbImage& actual, const RgbImage& golden, const std::string& path) {
    SurfacePtr diff = makeRgb32(actual.w, actual.h);
    for (int y = 0; y < actual.h; ++y)
        for (int x = 0; x < actual.w; ++x) {
            const size_t i = (static_cast<size_t>(y) * actual.w + x) * 3;
            const bool same = golden.w == actual.w && golden.h == actual.h &&
                              std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &golden.rgb[i]);
            const Uint32 grey = (actual.rgb[i] + actual.rgb[i + 1] + actual.rgb[i + 2]) / 12;
            gfxPutPixelRaw(diff.get(), x, y, same ? grey * 0x010101 : 0xff0000);
        }
    pngWriteSurface(diff.get(), path.c_str());
}

::testing::AssertionResult matchesGolden(const std::string& name) {
    const std::string golden = goldenDir() + "/" + name + ".png";
    if (std::getenv("UPDATE_GOLDEN")) {
        if (!pngWriteSurface(demo.screen, golden.c_str()))
            return ::testing::AssertionFailure() << "cannot write " << golden << ": " << SDL_GetError();
        return ::testing::AssertionSuccess() << "stored " << golden;
    }
    const RgbImage actual = surfaceRgb(demo.screen);
    RgbImage expected;
    const bool found = pngReadRgb(golden, expected);
    int differing = 0;
    if (found && expected.w == actual.w && expected.h == actual.h)
        for (size_t i = 0; i < actual.rgb.size(); i += 3)
            differing += !std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &expected.rgb[i]);
    const std::string out = "golden_mismatch/" + name;
    if (found && expected.w == actual.w && expected.h == actual.h && differing == 0) {
        std::remove((out + "_actual.png").c_str()); // left by an earlier mismatch
        std::remove((out + "_diff.png").c_str());
        return ::testing::AssertionSuccess();
    }
    mkdir("golden_mismatch", 0755);
    pngWriteSurface(demo.screen, (out + "_actual.png").c_str());
    writeDiff(actual, expected, out + "_diff.png");
    auto failure = ::testing::AssertionFailure();
    if (!found) failure << golden << " is missing or unreadable";
    else if (expected.w != actual.w || expected.h != actual.h)
        failure << golden << " is " << expected.w << "x" << expected.h << ", the frame " << actual.w << "x" << actual.h;
    else failure << differing << " pixels differ from " << golden;
    return failure << "; wrote " << out << "_actual.png and _diff.png in the working folder. If the "
                   << "change is intended, store the new frames with UPDATE_GOLDEN=1 ctest -R GoldenFrames";
}

using GoldenFrames = DemoFrames;

TEST_F(GoldenFrames, frames_without_effects) {
    struct Case {
        const char* name;
        void (*setUp)(); // state before the frame
        Uint32 ms;
    } cases[] = {
        {"tick240_black", [] {}, 120250},
        {"tick241_logo_only", [] {}, 120750},
        {"tick200_settled_logo_and_long_scroller",
         [] {
             demo.logoY = 50;
             demo.logoMotion = kLogoSettled;
             demo.logoBounce = kBounceFinalFall;
             demo.scrollPos = 60;
             demo.stepStamp = demo.longScrollStamp = 99990;
         },
         100000},
        {"tick248_credits_roll",
         [] {
             frameAt(120000);
             for (Uint32 ms = 121000; ms < 124000; ms += 20) frameAt(ms);
         },
         124000},
        {"tick259_greeting_with_a_line", [] {}, 129600},
        {"tick277_farewell_with_the_keyed_image", [] {}, 138600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        c.setUp();
        frameAt(c.ms);
        EXPECT_TRUE(matchesGolden(c.name));
    }
}

} // namespace

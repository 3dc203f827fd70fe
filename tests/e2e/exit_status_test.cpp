// The real executable from start to exit status: the natural end, start-up failures, missing assets.
#include <gtest/gtest.h>

#include <cstdio>

#include "run_support.h"
#include "test_support.h"

namespace {

// Starts the built program through runIn, in the run folder or in a scratch copy of it, and judges
// each run by its exit status and, in most tests, by its error output. Tests that damage assets
// work in a folder from copyOfRunFolder, so the shared run folder stays whole for the others. The
// SDL drivers are chosen through the environment; the dummy ones need neither a display nor a
// sound card.
const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
// The clock runs 20 times faster: the 141-second show takes about 7 seconds.
const std::vector<std::string> kFastDemo = {"faketime", "-f", "+0 x20", "./zorvane"};

TEST(EndToEnd, PlaysToTheEndAndExitsWithZero) {
    ASSERT_TRUE(onPath("faketime"));
    RunResult r = runIn(DEMO_RUN_DIR, kFastDemo, kHeadless); // what it plays: music_test.cpp
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
}

TEST(EndToEnd, UnknownVideoDriverEndsWithStatusOne) {
    RunResult r = runIn(DEMO_RUN_DIR, {"./zorvane"},
                        {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix.
    EXPECT_EQ(r.errors.rfind("Couldn't initialize SDL: ", 0), 0u) << r.errors;
    // The first newline must be the last character. On empty output both sides wrap to the same
    // value, so it is the prefix check above that catches silence.
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line";
}

TEST(EndToEnd, UnloadableImageEndsWithStatusThreeAndNamesIt) {
    struct Case {
        const char* name;
        const char* file;
        bool truncate; // an existing but unreadable file instead of a missing one
    } cases[] = {
        {"small_font_missing", "gfx/lfont.bmp", false},
        {"big_font_unreadable", "gfx/bfont.bmp", true},
        {"logo_missing", "gfx/zorvane.bmp", false},
        {"keyed_image_unreadable", "gfx/zar.bmp", true},
        {"bob_missing", "gfx/bob1.bmp", false},
        {"bob_unreadable", "gfx/bob1.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = copyOfRunFolder(c.name);
        ASSERT_FALSE(folder.empty());
        const std::string path = folder + "/" + c.file;
        if (c.truncate) {
            // Opening for writing cuts the file to zero bytes: the name still exists, but there is
            // no image in it.
            std::fclose(std::fopen(path.c_str(), "wb"));
        } else {
            std::remove(path.c_str());
        }
        RunResult r = runIn(folder, kFastDemo, kHeadless); // fast, should it wrongly play on
        EXPECT_EQ(r.status, 3);
        const std::string expected = std::string("Couldn't load ") + c.file + ": ";
        EXPECT_EQ(r.errors.rfind(expected, 0), 0u) << r.errors;
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
    }
}

TEST(EndToEnd, MissingMusicAndPalettePlaySilentlyToTheEnd) {
    const std::string folder = copyOfRunFolder("no_music");
    ASSERT_FALSE(folder.empty());
    // The results are not checked: a run folder that never had the music serves this test just as
    // well.
    std::remove((folder + "/quick5.ogg").c_str());
    std::remove((folder + "/data/fire_palette.txt").c_str());
    RunResult r = runIn(folder, kFastDemo, kHeadless);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
}

TEST(EndToEnd, PlaysInARealWindow) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::string> command = {"xvfb-run", "-a", "-s", "-screen 0 1024x768x24"};
    // xvfb-run starts faketime, which in turn starts the demo, so the command must stay in this
    // order.
    command.insert(command.end(), kFastDemo.begin(), kFastDemo.end());
    RunResult r = runIn(DEMO_RUN_DIR, command, {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(r.status, 0) << r.errors;
}

} // namespace

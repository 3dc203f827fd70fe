// The platform seam as each system answers it: byte-exact reads, paths, environment, the clock, scratch folders, the window fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx.h"
#include "platform.h"
#include "test_support.h"
#include "window_fit.h"

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The images and the music hold these bytes: a text-mode read ends at 0x1A
// and turns CR LF into LF.
TEST(PlatformFiles, AssetBytesAreReadExactly) {
    const std::string bytes("A\x1A\r\nB\r\x1A\n\0C", 10);
    const std::string path = writeTempFile("bytes.bin", bytes);
    SDL_RWops* in = gfxOpenFile(path.c_str());
    ASSERT_NE(in, nullptr) << SDL_GetError();
    char back[16] = {};
    const int n = SDL_RWread(in, back, 1, sizeof back);
    SDL_RWclose(in);
    EXPECT_EQ(std::string(back, n > 0 ? n : 0), bytes);
}

TEST(PlatformPaths, AbsoluteAsTheSystemSeesIt) {
    struct Case {
        const char* path;
        bool posix, windows;
    } cases[] = {
        {"/usr/share", true, true},   {"", false, false},         {"gfx/lfont.bmp", false, false},
        {"./x", false, false},        {"C:/Games", false, true},  {"C:\\Games", false, true},
        {"\\Games", false, true},     {"C:Games", false, false},  {"C:", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platformIsAbsolute(c.path), kWindows ? c.windows : c.posix);
    }
}

TEST(PlatformPaths, ExecutableIsThisTestWithForwardSlashes) {
    const std::string exe = platformExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(platformIsAbsolute(exe)) << exe;
    EXPECT_EQ(exe.find('\\'), std::string::npos) << exe;
    const std::string file = exe.substr(exe.rfind('/') + 1);
    EXPECT_EQ(file, kWindows ? "platform_tests.exe" : "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe)) << exe;
}

TEST(PlatformEnvironment, OverwriteOnlyWhenAsked) {
    const char* name = "ZORVANE_PLATFORM_TEST";
    struct Step {
        const char* value;
        bool overwrite;
        const char* after;
    } steps[] = {{"first", false, "first"}, {"second", false, "first"}, {"third", true, "third"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_TRUE(platformSetEnv(name, s.value, s.overwrite));
        const char* now = std::getenv(name);
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, s.after);
    }
}

// The timedemo's clock: a whole wait shows in it, and it never runs back
// between frames (the handheld's is the time of day, so only a clock set
// back by hand could).
TEST(PlatformClock, MicrosecondsCountAWaitAndNeverGoBack) {
    long long last = platformMicroseconds();
    for (int i = 0; i < 100000; ++i) {
        const long long now = platformMicroseconds();
        ASSERT_GE(now, last) << "call " << i;
        last = now;
    }
    const long long before = platformMicroseconds();
    SDL_Delay(20);
    EXPECT_GE(platformMicroseconds() - before, 19000); // SDL_Delay waits at least as asked, to its ms
}

TEST(PlatformTemp, EachFolderIsNewAndEmpty) {
    const std::string a = platformMakeTempDir("zorvane-platform-");
    const std::string b = platformMakeTempDir("zorvane-platform-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::string& dir : {a, b}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
        EXPECT_NE(dir.find("zorvane-platform-"), std::string::npos) << dir;
        std::error_code error; // a folder is removed only when empty (and some C libraries cannot list one)
        EXPECT_TRUE(std::filesystem::remove(dir, error)) << dir << ": " << error.message();
    }
}

TEST(WindowFit, LargestWholeScaleCentred) {
    struct Case {
        const char* what;
        int outW, outH;
        WindowFit want;
    } cases[] = {
        {"the x3 window", 960, 720, {3, 0, 0}},
        {"1080p full screen", 1920, 1080, {4, 320, 60}},
        {"1366x768 laptop", 1366, 768, {3, 203, 24}},
        {"4K, bound by the height", 3840, 2160, {9, 480, 0}},
        {"a tall portrait display", 1080, 1920, {3, 60, 600}},
        {"one pixel short of x2", 639, 480, {1, 159, 120}},
        {"smaller than the screen", 200, 100, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFit got = windowFit(c.outW, c.outH, 320, 240);
        EXPECT_EQ(got.scale, c.want.scale);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
    }
}

} // namespace

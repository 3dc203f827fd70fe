// The palette file replaced by things only POSIX systems have: a FIFO, /dev/zero.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "fire.h"
#include "fire_palette.h"
#include "fire_sentinels.h"
#include "gfx.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
// /dev/zero as the palette once grew memory without bound (one line with no
// end), and a FIFO blocked in open(): neither is a regular file, and both
// count as missing at once.
TEST(PaletteFile, ThingsThatAreNotRegularFilesCountAsMissing) {
    const std::string fifo = tempDir() + "/palette_fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, tempDir()}) {
        SCOPED_TRACE(path);
        auto f = fireWithSentinels();
        FireEffect* fire = f.get();
        ASSERT_TRUE(finishesWithin(std::chrono::seconds(5), [fire, path] {
            EXPECT_FALSE(fire->readPalette(path.c_str()));
        })) << "blocked";
        for (Sint32 v : f->palette) ASSERT_EQ(v, kUntouched);
    }
    auto f = fireWithSentinels();
    EXPECT_FALSE(f->readPalette(nullptr));
}

// The reader itself is bounded too, whatever stream it is handed: /dev/zero
// read directly gives one endless line, which ends the reading at 4 kB.
TEST(PaletteFile, EndlessLineEndsTheReadingInBoundedTime) {
    SDL_RWops* zeros = SDL_RWFromFile("/dev/zero", "rb");
    ASSERT_TRUE(zeros);
    auto f = fireWithSentinels();
    const auto start = Clock::now();
    readPaletteLines(zeros, f->palette);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "bounded time";
    SDL_RWclose(zeros);
    for (Sint32 v : f->palette) ASSERT_EQ(v, kUntouched);
}

} // namespace

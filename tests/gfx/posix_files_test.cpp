// Things in place of a file that only POSIX systems have: a FIFO, /dev/zero, /dev/null.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>

#include "gfx.h"
#include "test_support.h"

namespace {

// Gives the loaders paths that exist but are not regular files, and requires every one to be
// refused with the same message. The time limit is there because opening a FIFO can wait for a
// writer and /dev/zero never ends.
TEST(HostileFiles, OnlyRegularFilesAreOpened) {
    testScreen();
    const std::string fifo = tempDir() + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, tempDir(), std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // The path is captured by value, so the callable does not depend on the loop variable.
        ASSERT_TRUE(finishesWithin(std::chrono::seconds(5), [path] {
            EXPECT_EQ(gfxOpenFile(path.c_str()), nullptr);
            EXPECT_STREQ(SDL_GetError(), "not a regular file");
            EXPECT_EQ(gfxLoadImage(path.c_str()), nullptr);
            EXPECT_EQ(gfxLoadImageKeyed(path.c_str(), 0, 255, 0), nullptr);
            EXPECT_EQ(gfxLoadBMP(path.c_str()), nullptr);
            EXPECT_STREQ(SDL_GetError(), "not a regular file");
        })) << "blocked";
    }
    // A missing file keeps the system's own message.
    EXPECT_EQ(gfxOpenFile((tempDir() + "/missing.bmp").c_str()), nullptr);
    EXPECT_STREQ(SDL_GetError(), "No such file or directory");
    EXPECT_EQ(gfxOpenFile(nullptr), nullptr);
}

} // namespace

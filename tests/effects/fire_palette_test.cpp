// The fire palette file: strtol's rules line by line, the extra pass at end of file, the 256-entry limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effects_test_util.h"
#include "fire.h"
#include "test_support.h"

namespace {

constexpr Sint32 kUntouched = 777; // entries the file must not reach keep this

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(1000 + i) + "\n";
    return text;
}

std::unique_ptr<FireEffect> fireWithSentinels() {
    auto f = std::make_unique<FireEffect>();
    std::fill(std::begin(f->palette), std::end(f->palette), kUntouched);
    f->heat[0] = 4242; // the field follows the palette in memory
    return f;
}

TEST(FirePalette, ReadsLinesByStrtolRules) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Sint32> entries; // entries 0.. in order; the rest stay untouched
    } cases[] = {
        {"worked_example", "0\n2048\n63488\n 64512 orange\nred\n", {0, 2048, 63488, 64512, 0, 0}},
        {"empty_file_makes_one_pass", "", {0}},
        {"single_digit_without_line_feed", "5", {5}},
        {"last_line_feed_adds_a_zero", "5\n", {5, 0}},
        {"sign_blanks_and_stops", "0x1F\n-1\n+42\n\t 7\n12abc\n", {0, -1, 42, 7, 12, 0}},
        {"saturates_to_32_bits",
         "99999999999\n-99999999999\n2147483648\n-2147483649\n2147483647\n",
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0}},
        {"carriage_return_is_trailing_text", "12\r\n34\r\n", {12, 34, 0}},
        {"blank_lines_give_zero", "\n\n7", {0, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = fireWithSentinels();
        EXPECT_TRUE(f->readPalette(writeTempFile(std::string(c.name) + ".txt", c.text).c_str()));
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ(f->palette[k], k < c.entries.size() ? c.entries[k] : kUntouched) << "entry " << k;
    }
}

TEST(FirePalette, LongFilesFillAtMost256Entries) {
    struct Case {
        const char* name;
        int lines; // each ended by a line feed
        int zeroEntry; // the extra pass's 0 lands here, or -1 when it has no place
    } cases[] = {
        {"255_lines_then_extra_pass", 255, 255},
        {"256_lines_extra_pass_dropped", 256, -1},
        {"300_lines", 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = fireWithSentinels();
        f->readPalette(writeTempFile(std::string(c.name) + ".txt", numberedLines(c.lines)).c_str());
        for (int k = 0; k < 256; ++k) {
            const Sint32 want = k < c.lines ? 1000 + k : k == c.zeroEntry ? 0 : kUntouched;
            ASSERT_EQ(f->palette[k], want) << "entry " << k;
        }
        EXPECT_EQ(f->heat[0], 4242);
        EXPECT_EQ(f->multiplier, 128);
    }
}

TEST(FirePalette, MissingFileKeepsThePalette) {
    auto f = fireWithSentinels();
    EXPECT_FALSE(f->readPalette((tempDir() + "/no_such_palette.txt").c_str()));
    for (Sint32 v : f->palette) ASSERT_EQ(v, kUntouched);
}

TEST(FirePalette, LoadPaletteStoresTheTargetFirstAndReadsTheDataFolder) {
    SurfacePtr target = makeSurface(4, 3, 16);
    const std::string withFile = tempDir() + "/palette_dir";
    std::filesystem::create_directory(withFile);
    std::filesystem::create_directory(withFile + "/data");
    writeTempFile("palette_dir/data/fire_palette.txt", "63488\n64512\n");
    const std::string empty = tempDir() + "/palette_empty_dir";
    std::filesystem::create_directory(empty);

    auto f = fireWithSentinels();
    {
        WorkingDir in(empty);
        ASSERT_TRUE(in.entered());
        f->loadPalette(target.get());
    }
    EXPECT_EQ(f->target, target.get());
    EXPECT_EQ(f->palette[0], kUntouched);
    {
        WorkingDir in(withFile);
        ASSERT_TRUE(in.entered());
        f->loadPalette(target.get());
    }
    EXPECT_EQ(f->palette[0], 63488);
    EXPECT_EQ(f->palette[1], 64512);
    EXPECT_EQ(f->palette[2], 0);
    EXPECT_EQ(f->palette[3], kUntouched);
}

} // namespace

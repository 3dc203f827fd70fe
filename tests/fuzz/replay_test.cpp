// Inputs that once made a fuzz target fail, replayed through the same functions in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* folder;
    int (*run)(const uint8_t*, size_t);
} const kTargets[] = {{"bmp", fuzzBmp}, {"font", fuzzFont}, {"fire", fuzzFire}, {"toolkit", fuzzToolkit}};

TEST(FuzzRegressions, EveryKeptInputRunsClean) {
    fuzzSetUp();
    int replayed = 0;
    for (const Target& t : kTargets) {
        const fs::path folder = fs::path(FUZZ_REGRESSIONS) / t.folder;
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            SCOPED_TRACE(e.path().string());
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(t.run(bytes.data(), bytes.size()), 0); // a fault is a sanitizer report or a crash
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no inputs in " << FUZZ_REGRESSIONS;
}

} // namespace

// The music as the real executable plays it, through SDL's disk audio driver: audible in the show, faded out at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "run_support.h"
#include "test_support.h"

namespace {

// Root mean square of interleaved s16 samples in [from, to).
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// The disk driver paces itself with sleeps, and the work between them adds
// up: its file runs a few seconds behind the demo's clock, more so the faster
// faketime runs (at x20 the fade is cut off by the end of the demo). At x5 the
// file ends with the whole fade and a little silence. Positions below are
// taken from the end of what was written, not from the demo's clock, and the
// sample rate is not assumed (the SDL 1.2 layer may resample to 44100 Hz).
TEST(Music, AudibleThroughTheShowAndFadedOutAtTheEnd) {
    if (access(DEMO_RUN_DIR "/quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music in the run folder";
    ASSERT_TRUE(onPath("faketime"));
    const std::string file = tempDir() + "/music.raw";
    RunResult r = runIn(DEMO_RUN_DIR, {"faketime", "-f", "+0 x5", "./zorvane"},
                        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file});
    ASSERT_EQ(r.status, 0) << r.errors;

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(file.c_str());
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) // little-endian whatever the machine
        s[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    const size_t perSecond22k = 22050 * 2;
    ASSERT_GT(s.size(), 100 * perSecond22k) << "less than 100 s of stereo at 22050 Hz was written";

    // Ten windows across the middle of the show: the music plays in every one.
    std::vector<double> middle;
    for (int k = 0; k < 10; ++k) {
        const size_t from = s.size() * (20 + 6 * k) / 100 & ~size_t(1);
        middle.push_back(rms(s, from, from + perSecond22k / 2));
    }
    for (int k = 0; k < 10; ++k) EXPECT_GT(middle[k], 200) << "window " << k << " of the middle is silent";
    std::sort(middle.begin(), middle.end());
    const double typical = middle[5];

    // The end: still playing four seconds before it, silent in the last tenth of a second.
    const size_t end = s.size() & ~size_t(1);
    const size_t tenth = perSecond22k / 10 & ~size_t(1);
    const double before = rms(s, end - 40 * tenth, end - 30 * tenth);
    const double last = rms(s, end - tenth, end);
    EXPECT_GT(before, 200) << "the music stopped long before the end: no fade to hear";
    EXPECT_LT(last, typical / 50) << "the end is not silent: typical " << typical << ", last " << last;
}

} // namespace

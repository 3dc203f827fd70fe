// The loudness meter against tones of known loudness, and the mastered track as the demo will play it.
#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS // the header's unused static callbacks trip -Werror
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "music_loudness.h"
#include "music_master.h"
#include "music_song.h"

namespace {

// Interleaved stereo: `seconds` of a sine at `hz`, amplitude `left` and `right`.
std::vector<float> tone(double seconds, double hz, float left, float right) {
    const size_t frames = static_cast<size_t>(seconds * kSampleRate);
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(std::sin(2 * M_PI * hz * double(i) / kSampleRate));
        s[2 * i] = left * v, s[2 * i + 1] = right * v;
    }
    return s;
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

float dbfs(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }

TEST(Loudness, tones_read_as_the_standard_says) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        double lo, hi; // LUFS
    } cases[] = {
        // A full-scale 1 kHz sine in both channels is the standard's 0 LUFS.
        {"997 Hz at full scale, both channels", tone(5, 997, 1, 1), -0.15, 0.15},
        {"997 Hz at -20 dBFS", tone(5, 997, dbfs(-20), dbfs(-20)), -20.15, -19.85},
        {"one channel counts half", tone(5, 997, dbfs(-20), 0), -23.2, -22.8},
        {"the shelf lifts 4 kHz", tone(5, 4000, dbfs(-20), dbfs(-20)), -17.0, -15.5},
        {"the high-pass drops 25 Hz", tone(5, 25, dbfs(-20), dbfs(-20)), -40, -23},
        // Only the blocks that straddle the edges, part tone and part silence, pull it down.
        {"silent blocks around a tone are left out", join(join(tone(3, 0, 0, 0), tone(4, 997, dbfs(-20), dbfs(-20))),
                                                          tone(3, 0, 0, 0)), -20.4, -19.9},
        {"a part 30 LU quieter is gated out", join(tone(4, 997, dbfs(-10), dbfs(-10)), tone(4, 997, dbfs(-40), dbfs(-40))),
         -10.3, -9.7},
    };
    for (const Case& c : cases) {
        const double lufs = integratedLoudness(c.samples, kSampleRate);
        EXPECT_GE(lufs, c.lo) << c.name;
        EXPECT_LE(lufs, c.hi) << c.name;
    }
}

TEST(Loudness, nothing_to_measure_reads_minus_infinity) {
    EXPECT_EQ(integratedLoudness({}, kSampleRate), -INFINITY) << "empty";
    EXPECT_EQ(integratedLoudness(tone(2, 0, 0, 0), kSampleRate), -INFINITY) << "silence";
    EXPECT_EQ(integratedLoudness(tone(0.3, 997, 1, 1), kSampleRate), -INFINITY) << "shorter than one block";
    EXPECT_EQ(integratedLoudness(tone(2, 997, dbfs(-71), dbfs(-71)), kSampleRate), -INFINITY) << "under the gate";
    EXPECT_EQ(integratedLoudness(tone(1, 997, 1, 1), 0), -INFINITY) << "no sample rate";
    EXPECT_TRUE(windowLoudness(tone(1, 997, 1, 1), kSampleRate, 3, 0.1).empty()) << "shorter than the window";
}

const std::vector<float>& master() {
    static const std::vector<float> m = masterSong(renderSong(kSongFrames), kSampleRate);
    return m;
}

// Loudness of seconds [from, to) of the master as the demo plays it.
double heard(double from, double to) {
    const size_t a = static_cast<size_t>(from * kSampleRate) * 2, b = static_cast<size_t>(to * kSampleRate) * 2;
    return integratedLoudness(std::vector<float>(master().begin() + a, master().begin() + b), kSampleRate) +
           20 * std::log10(kHeardVolume);
}

TEST(MusicMaster, loud_enough_as_heard_and_peaks_limited_not_clipped) {
    ASSERT_EQ(master().size(), size_t(kSongFrames) * 2);
    EXPECT_NEAR(heard(0, 141), kHeardLufs, 0.5);
    float peak = 0;
    size_t atCeiling = 0;
    for (float v : master()) {
        peak = std::max(peak, std::fabs(v));
        atCeiling += std::fabs(v) >= kMasterCeiling * 0.9999f;
    }
    EXPECT_LE(peak, kMasterCeiling);
    // Clipping the mix to the same loudness leaves about 1.4 % of the samples at the
    // ceiling; the limiter only touches it, at the top of each peak (0.04 %).
    EXPECT_LT(atCeiling, master().size() / 1000) << "samples at the ceiling";
}

TEST(MusicMaster, the_opening_is_heard_and_the_sections_keep_their_shape) {
    const double opening = heard(0, 16), rest = heard(16, 141);
    EXPECT_GE(opening, rest - 8) << "the first 16 s are too quiet beside the rest";
    EXPECT_LE(opening, rest - 2) << "the build-up of the opening is levelled away";
    EXPECT_LT(heard(65, 80), heard(80, 120)) << "the breakdown no longer drops";
    EXPECT_LT(heard(120, 138), heard(80, 120)) << "the outro no longer calms down";
}

TEST(MusicMaster, silence_stays_silent) {
    const std::vector<float> quiet(2 * kSampleRate * 4, 0.0f);
    EXPECT_EQ(masterSong(quiet, kSampleRate), quiet);
    EXPECT_TRUE(masterSong({}, kSampleRate).empty());
    EXPECT_EQ(masterSong({0.1f, 0.1f, 0.1f}, kSampleRate).size(), 2u) << "the trailing half frame";
    // Too short to measure its loudness, still held under the ceiling.
    for (float v : masterSong(tone(0.2, 997, 1, -1), kSampleRate)) ASSERT_LE(std::fabs(v), kMasterCeiling);
}

// The file in the run folder as the demo decodes it: the encoder's overshoot stays inside full scale.
TEST(MusicMaster, the_written_track_decodes_inside_full_scale) {
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen("quick5.ogg", &vf), 0) << "no quick5.ogg in the run folder";
    float peak = 0;
    float** pcm;
    int section;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (int c = 0; c < 2; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[c][i]));
    ov_clear(&vf);
    EXPECT_EQ(n, 0) << "the stream did not decode to its end";
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, kMasterCeiling * 0.95f) << "the written track is not the mastered one";
}

} // namespace

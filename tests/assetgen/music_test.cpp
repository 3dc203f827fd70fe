// The synthesised music: headroom and section levels of the mix, prefix renders, score notation, the Vorbis stream.
#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS // the header's unused static callbacks trip -Werror
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "music_song.h"
#include "music_vorbis.h"

namespace {

// The whole song, rendered once for the tests that look at all of it.
const std::vector<float>& fullSong() {
    // Rendered on the first call, whichever test makes it, and handed out as const so that no test
    // can alter it for the next.
    static const std::vector<float> song = renderSong(kSongFrames);
    return song;
}

// Index of the left sample of a frame in the interleaved song. The cut to a whole frame comes
// before the doubling, so the result is always even and a range never starts on the right channel.
size_t sampleAt(double seconds) { return static_cast<size_t>(seconds * kSampleRate) * 2; }

// Takes the mean square over both channels; 10 * log10 of it equals 20 * log10 of the RMS. A
// constant 0.1 has mean square 0.01 and reads -20 dB. All zeros read minus infinity. The range
// must not be empty and must end inside the song.
double rmsDb(const std::vector<float>& s, double from, double to) {
    double sum = 0;
    for (size_t i = sampleAt(from); i < sampleAt(to); ++i) sum += double(s[i]) * s[i];
    return 10.0 * std::log10(sum / double(sampleAt(to) - sampleAt(from)));
}

TEST(MusicMix, every_sample_stays_under_the_ceiling) {
    const std::vector<float>& song = fullSong();
    ASSERT_EQ(song.size(), size_t(kSongFrames) * 2);
    float peak = 0;
    for (float v : song) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, kSongCeiling);
    EXPECT_GT(peak, 0.7f) << "the loud sections should reach close to the ceiling";
}

TEST(MusicMix, each_scene_sits_at_its_level) {
    struct Case {
        const char* name;
        double from, to;  // seconds
        double lo, hi;    // RMS in dBFS
    } cases[] = {
        {"fire opening, pads alone", 0, 8, -32, -20},
        {"bob groove", 40, 65, -18, -13},
        {"plasma breakdown", 65, 80, -22, -16},
        {"logo theme", 80, 120, -18, -13},
        {"credits outro", 120, 136, -24, -17},
        {"after the final chord", 142, 142.5, -200, -60},
    };
    for (const Case& c : cases) {
        const double db = rmsDb(fullSong(), c.from, c.to);
        EXPECT_GE(db, c.lo) << c.name;
        EXPECT_LE(db, c.hi) << c.name;
    }
    // The table alone would not prove the drop, since its ranges overlap: -16 for the breakdown
    // and -18 for the logo theme would both pass. Here at least 2 dB must lie between them.
    EXPECT_LT(rmsDb(fullSong(), 65, 80), rmsDb(fullSong(), 80, 120) - 2) << "the breakdown must drop";
}

TEST(MusicMix, a_short_render_is_the_start_of_the_full_one) {
    // The extra 7 frames make a length that is no whole number of seconds. Samples are compared
    // exactly, so what renderSong puts at a given time must not depend on the length asked for.
    const std::vector<float> head = renderSong(3 * kSampleRate + 7);
    ASSERT_EQ(head.size(), size_t(3 * kSampleRate + 7) * 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), fullSong().begin()));
    // A negative length gives nothing, and one beyond the song is cut to kSongFrames.
    EXPECT_TRUE(renderSong(-5).empty());
    EXPECT_EQ(renderSong(kSongFrames + 100).size(), size_t(kSongFrames) * 2);
}

TEST(MusicScore, melody_tokens_become_notes) {
    struct Case {
        const char* name;
        const char* text;
        int pitch;        // of the only note; -1: no note
        double start;     // beats
        // Counted from the start of the melody. A token lasts half a beat times the number after
        // '*': "D6*12" lasts 6 beats, and in ".*4 B3" the rest takes 2, so the note runs from 2.0
        // to 2.5.
        double endBeat;   // what melody() returns
    } cases[] = {
        {"plain note", "A4", 69, 0, 0.5},
        {"sharp held three eighths", "C#5*3", 73, 0, 1.5},
        {"rest first", ". E5", 76, 0.5, 1.0},
        {"long rest, low octave", ".*4 B3", 59, 2.0, 2.5},
        {"two-digit length", "D6*12", 86, 0, 6.0},
        {"unknown letter rests", "H4", -1, 0, 0.5},
        {"empty", "  ", -1, 0, 0},
    };
    for (const Case& c : cases) {
        Score s;
        // Starting at beat 10 shows that notes and the returned end are placed from the given beat
        // and not from zero.
        EXPECT_DOUBLE_EQ(s.melody(Voice::Lead, 10, c.text, 0.5f), 10 + c.endBeat) << c.name;
        if (c.pitch < 0) {
            EXPECT_TRUE(s.notes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(s.notes.size(), 1u) << c.name;
        EXPECT_EQ(s.notes[0].pitch, c.pitch) << c.name;
        EXPECT_EQ(s.notes[0].start, std::lround((10 + c.start) * kSamplesPerBeat)) << c.name;
        // The note has to stop before its token's time is up, so that a following note is
        // separated from it.
        EXPECT_LT(s.notes[0].length, int((c.endBeat - c.start) * kSamplesPerBeat)) << c.name << ": no gap";
    }
}

TEST(MusicScore, drum_pattern_repeats_with_soft_hits) {
    Score s;
    // Eight steps of a quarter beat from beat 4 read x . o x . o x . with the pattern cut off in
    // its third round. Hits fall on steps 0, 2, 3, 5 and 6; 'o' plays at 0.55 of the velocity.
    s.drums(Voice::Snare, 4, 2, "x.o", 1.0f); // three sixteenths against a bar of eight
    const double beats[] = {4, 4.5, 4.75, 5.25, 5.5};
    const float vels[] = {1.0f, 0.55f, 1.0f, 0.55f, 1.0f};
    ASSERT_EQ(s.notes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.notes[i].start, std::lround(beats[i] * kSamplesPerBeat)) << "hit " << i;
        EXPECT_FLOAT_EQ(s.notes[i].vel, vels[i]) << "hit " << i;
    }
    Score none;
    // An empty pattern has no step to repeat, and the call must still return and add nothing.
    none.drums(Voice::Kick, 0, 4, "", 1.0f);
    EXPECT_TRUE(none.notes.empty());
}

TEST(MusicSong, crashes_mark_the_scene_changes_and_nothing_outlasts_the_demo) {
    const Score song = composeSong();
    // These beats are twice the seconds 40, 65, 80 and 120 at which the level table above starts
    // its sections; by the same measure the limit of 282 below is second 141.
    for (int beat : {80, 130, 160, 240}) { // one beat per timeline tick
        const bool crash = std::any_of(song.notes.begin(), song.notes.end(), [&](const Note& n) {
            return n.voice == Voice::Crash && n.start == beat * kSamplesPerBeat;
        });
        EXPECT_TRUE(crash) << "no crash at tick " << beat;
    }
    for (const Note& n : song.notes) EXPECT_LE(n.start + n.length, 282 * kSamplesPerBeat);
}

// Reads an Ogg file held in memory through vorbisfile's callbacks.
struct MemoryFile {
    // Borrowed, not owned: the bytes must outlive the reading. pos never passes their size, so the
    // subtraction in read cannot wrap.
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
    // Static because vorbisfile takes a plain function pointer and hands the object back as self.
    // It follows fread: the result counts items, and 0 means the end.
    static size_t read(void* dst, size_t size, size_t count, void* self) {
        MemoryFile& m = *static_cast<MemoryFile*>(self);
        const size_t n = std::min(size * count, m.bytes->size() - m.pos);
        if (n) std::memcpy(dst, m.bytes->data() + m.pos, n);
        m.pos += n;
        return size ? n / size : 0;
    }
};

struct Decoded {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    long frames = 0;
    float peak = 0;
};

Decoded decode(const std::vector<uint8_t>& ogg) {
    MemoryFile file{&ogg};
    // With no close callback, vorbisfile leaves the MemoryFile to this function.
    ov_callbacks io = {MemoryFile::read, nullptr, nullptr, nullptr}; // unseekable stream
    OggVorbis_File vf;
    Decoded d;
    // ok is still false here, and vf needs no ov_clear after a failed open.
    if (ov_open_callbacks(&file, &vf, nullptr, 0, io) != 0) return d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    float** pcm;
    int section;
    long n;
    // n counts frames per channel, and pcm holds one array per channel, owned by vorbisfile. Both
    // the end (0) and an error (negative) leave the loop, so ok is decided from n afterwards.
    while ((n = ov_read_float(&vf, &pcm, 1024, &section)) > 0) {
        for (int c = 0; c < d.channels; ++c)
            for (long i = 0; i < n; ++i) d.peak = std::max(d.peak, std::fabs(pcm[c][i]));
        d.frames += n;
    }
    d.ok = n == 0;
    ov_clear(&vf);
    return d;
}

TEST(MusicVorbis, same_input_gives_the_same_bytes_that_decode_back) {
    const long frames = 2 * kSampleRate;
    const std::vector<float> pcm(fullSong().begin() + sampleAt(40), fullSong().begin() + sampleAt(40) + 2 * frames);
    // Encoding twice shows that nothing in the stream, its Ogg serial number included, varies from
    // run to run.
    const std::vector<uint8_t> a = encodeOggVorbis(pcm, kSampleRate, 0.35f, {{"TITLE", "t"}});
    const std::vector<uint8_t> b = encodeOggVorbis(pcm, kSampleRate, 0.35f, {{"TITLE", "t"}});
    ASSERT_GT(a.size(), 4u);
    EXPECT_EQ(std::memcmp(a.data(), "OggS", 4), 0);
    EXPECT_TRUE(a == b);
    const Decoded d = decode(a);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, kSampleRate);
    // Vorbis codes in blocks, so the exact count also shows that the padding of the last block is
    // trimmed.
    EXPECT_EQ(d.frames, frames);
    EXPECT_LT(d.peak, 1.0f) << "the encoder's overshoot must stay inside full scale";
}

TEST(MusicVorbis, odd_inputs_give_a_clear_result) {
    EXPECT_TRUE(encodeOggVorbis({0.1f, -0.1f}, kSampleRate, 5.0f, {}).empty()) << "quality out of range";
    // NAN needs its own case: every ordering comparison with it is false, so a plain "below or
    // above the range" test lets it through.
    EXPECT_TRUE(encodeOggVorbis({0.1f, -0.1f}, kSampleRate, NAN, {}).empty()) << "quality not a number";
    EXPECT_TRUE(encodeOggVorbis({0.1f, -0.1f}, 0, 0.35f, {}).empty()) << "no sample rate";
    const Decoded silent = decode(encodeOggVorbis({}, kSampleRate, 0.35f, {}));
    EXPECT_TRUE(silent.ok) << "no samples still makes a valid stream";
    EXPECT_EQ(silent.frames, 0);
    // Three samples are one stereo frame and a lone left sample.
    const Decoded half = decode(encodeOggVorbis({0.5f, 0.5f, 0.25f}, kSampleRate, 0.35f, {}));
    EXPECT_EQ(half.frames, 1) << "a trailing half frame is dropped";
}

} // namespace

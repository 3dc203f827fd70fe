// The capture tool's outputs: every format, the range, the lossless frames, the sound alone, refusals and failures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "capture_run.h"
#include "png_read.h"
#include "test_support.h"

namespace {

class CaptureOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(haveCapture()) << "build the capture target: it lives beside the demo in the run folder";
        if (!haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    }
    // A new empty folder for one case.
    static std::string folder(const std::string& name) {
        const std::string dir = tempDir() + "/" + name;
        mkdir(dir.c_str(), 0755);
        return dir;
    }
};

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Top-level MP4 boxes in order: "moov" before "mdat" when the index comes first (faststart).
std::string mp4Boxes(const std::string& file) {
    const std::string data = contentOf(file);
    std::string boxes;
    for (size_t at = 0; at + 8 <= data.size();) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(data[at + i]); };
        unsigned long long size = (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) & 0xFFFFFFFFu;
        const std::string type = data.substr(at + 4, 4);
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | byte(i);
        }
        if (size < 8) break;
        boxes += (boxes.empty() ? "" : " ") + type;
        at += size;
    }
    return boxes;
}

// One second across the change from the fire to the bob trails (40 s) at 10
// frames a second; each run writes a video and a sound file together.
TEST_F(CaptureOutput, every_format_for_a_short_range) {
    const std::string dir = folder("formats");
    struct Case {
        const char* file;
        const char* video; // codec, or "" for none
        const char* audio; // codec, or "" for none
        int width, height;
        int sampleRate;
    } cases[] = {
        {"a.mp4", "h264", "aac", 320, 240, 44100},
        {"a.webm", "vp9", "opus", 320, 240, 48000},
        {"a.mkv", "ffv1", "flac", 320, 240, 22050},
        {"a.gif", "gif", "", 640, 480, 0}, // a GIF is twice the size unless asked
        {"a.wav", "", "pcm_s16le", 0, 0, 22050},
        {"a.flac", "", "flac", 0, 0, 22050},
        {"a.ogg", "", "vorbis", 0, 0, 22050},
        {"a.opus", "", "opus", 0, 0, 48000},
    };
    constexpr size_t kVideos = 4;
    for (size_t k = 0; k < kVideos; ++k) {
        const Case& v = cases[k];
        const Case& a = cases[kVideos + k];
        const std::string scale = k == 3 ? "" : " --scale 1";
        const Outcome r = run("./capture --from 39.5 --to 40.5 --fps 10" + scale + " --video " + dir + "/" + v.file +
                              " --audio " + dir + "/" + a.file);
        ASSERT_EQ(r.status, 0) << r.output;
        // The last lines name each file, its size and its length.
        EXPECT_NE(r.output.find(dir + "/" + v.file + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(dir + "/" + a.file + ": the sound from 39.500 s to 40.500 s, 1.00 s"), std::string::npos)
            << r.output;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string p = probe(dir + "/" + c.file);
        const bool video = *c.video != 0;
        EXPECT_NEAR(probed(p, "duration"), 1.0, 0.03) << p;
        EXPECT_EQ(p.find("codec_type=video") != std::string::npos, video) << p;
        EXPECT_EQ(p.find("codec_type=audio") != std::string::npos, *c.audio != 0) << p;
        if (video) {
            EXPECT_NE(p.find(std::string("codec_name=") + c.video), std::string::npos) << p;
            EXPECT_EQ(probed(p, "width"), c.width) << p;
            EXPECT_EQ(probed(p, "height"), c.height) << p;
            EXPECT_NE(p.find("r_frame_rate=10/1"), std::string::npos) << p;
        }
        if (*c.audio) {
            EXPECT_NE(p.find(std::string("codec_name=") + c.audio), std::string::npos) << p;
            EXPECT_EQ(probed(p, "sample_rate"), c.sampleRate) << p;
        }
    }
    EXPECT_EQ(namesIn(dir).size(), std::size(cases)) << "no temporary file is left";
}

// The default video is 1280x960 4:2:0 H.264 that common players take: even
// sizes, yuv420p, tagged BT.709, the index before the data. Its colours stay
// close to the PNG of the same frame scaled x4 (a plasma frame: colour edges everywhere).
TEST_F(CaptureOutput, default_mp4_plays_everywhere_and_keeps_its_colours) {
    const std::string dir = folder("mp4");
    const Outcome r = run("./capture --from 70 --to 70.1 --fps 10 --video " + dir + "/p.mp4 --at 70 --png " + dir + "/p.png");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string p = probe(dir + "/p.mp4");
    EXPECT_EQ(probed(p, "width"), 1280) << p;
    EXPECT_EQ(probed(p, "height"), 960) << p;
    EXPECT_NE(p.find("pix_fmt=yuv420p"), std::string::npos) << p;
    EXPECT_NE(p.find("color_space=bt709"), std::string::npos) << p;
    EXPECT_NE(p.find("color_range=tv"), std::string::npos) << p;
    const std::string boxes = mp4Boxes(dir + "/p.mp4");
    EXPECT_LT(boxes.find("moov"), boxes.find("mdat")) << boxes;

    RgbImage png;
    ASSERT_TRUE(pngReadRgb(dir + "/p.png", png));
    ASSERT_EQ(png.w, 1280);
    const std::vector<uint8_t> decoded = framesOf(dir + "/p.mp4");
    ASSERT_EQ(decoded.size(), png.rgb.size());
    int worst[3] = {0, 0, 0};
    double sum = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        const int d = std::abs(int(decoded[i]) - int(png.rgb[i]));
        worst[i % 3] = std::max(worst[i % 3], d);
        sum += d;
    }
    std::printf("largest difference per channel (R, G, B): %d, %d, %d; mean %.3f\n", worst[0], worst[1], worst[2],
                sum / double(decoded.size()));
    for (int c = 0; c < 3; ++c) EXPECT_LE(worst[c], 24) << "channel " << c;
    EXPECT_LT(sum / double(decoded.size()), 1.5);
}

// Frames 901 to 906 at 20 per second (45.05 s up to 45.35 s, the bob trails:
// every frame differs) at x2, as a lossless video and as PNG files in one pass.
TEST_F(CaptureOutput, lossless_video_and_frames_hold_exactly_the_range) {
    const std::string dir = folder("lossless");
    const std::string frames = dir + "/frames"; // made by the tool
    const Outcome r = run("./capture --fps 20 --scale 2 --from 45.05 --to 45.35 --video " + dir + "/l.mkv --frames " + frames);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> expected = {"frame_000901.png", "frame_000902.png", "frame_000903.png",
                                               "frame_000904.png", "frame_000905.png", "frame_000906.png"};
    ASSERT_EQ(namesIn(frames), expected);
    EXPECT_NE(r.output.find(frames + ": 6 PNG frames, frame_000901.png to frame_000906.png, 640x480, 0.30 s"),
              std::string::npos) << r.output;
    // Without a terminal the progress is a plain line now and then, never more than one per 10 %.
    const size_t lines = std::count(r.output.begin(), r.output.end(), '\n');
    EXPECT_LE(lines, 2 + 10u) << r.output;
    EXPECT_NE(r.output.find("capture: 100%"), std::string::npos) << r.output;

    const std::vector<uint8_t> decoded = framesOf(dir + "/l.mkv");
    const size_t frameBytes = 640 * 480 * 3;
    ASSERT_EQ(decoded.size(), expected.size() * frameBytes);
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k]);
        RgbImage png;
        ASSERT_TRUE(pngReadRgb(frames + "/" + expected[k], png));
        EXPECT_TRUE(std::equal(png.rgb.begin(), png.rgb.end(), decoded.begin() + k * frameBytes)) << "every pixel as drawn";
    }
    // The first frame is the one shown at --from, the last the one before --to.
    const Outcome at = run("./capture --fps 20 --scale 2 --at 45.05 --png " + dir + "/first.png --at 45.3499 --png " + dir +
                           "/last.png --at 45.35 --png " + dir + "/after.png");
    ASSERT_EQ(at.status, 0) << at.output;
    RgbImage first, last, after, inFirst, inLast;
    ASSERT_TRUE(pngReadRgb(dir + "/first.png", first) && pngReadRgb(frames + "/" + expected.front(), inFirst));
    ASSERT_TRUE(pngReadRgb(dir + "/last.png", last) && pngReadRgb(frames + "/" + expected.back(), inLast));
    ASSERT_TRUE(pngReadRgb(dir + "/after.png", after));
    EXPECT_TRUE(first.rgb == inFirst.rgb);
    EXPECT_TRUE(last.rgb == inLast.rgb);
    EXPECT_FALSE(after.rgb == inLast.rgb) << "the frame at --to is not in the range";
}

// Refused before anything is drawn: one line, status 2, and nothing written.
TEST_F(CaptureOutput, unknown_formats_and_unwritable_places_are_refused_first) {
    const std::string dir = folder("refused");
    ASSERT_TRUE(std::ofstream(dir + "/plain.txt") << "a file, not a folder");
    mkdir((dir + "/taken.mp4").c_str(), 0755);
    struct Case {
        std::string args;
        std::string reason;
    } cases[] = {
        {"--video " + dir + "/v.avi", "'.avi' is not a video format: use .mp4, .webm, .mkv, .gif"},
        {"--video " + dir + "/v", "has no extension"},
        {"--video " + dir + "/v.wav", "'.wav' is not a video format"},
        {"--audio " + dir + "/s.mp3", "'.mp3' is not a sound format: use .wav, .flac, .ogg, .opus"},
        {"--audio " + dir + "/s.mp4", "'.mp4' is not a sound format"},
        {"--video " + dir + "/missing/v.mp4", "folder " + dir + "/missing does not exist"},
        {"--video " + dir + "/plain.txt/v.mp4", "plain.txt is not a folder"},
        {"--video " + dir + "/taken.mp4", "it is a folder"},
        {"--audio " + dir + "/missing/s.wav", "does not exist"},
        {"--frames " + dir + "/missing/frames", "cannot make the folder"},
        {"--at 5 --png " + dir + "/missing/f.png", "does not exist"},
        {"--sheet " + dir + "/missing/s.png", "does not exist"},
        {"--video " + dir + "/ok.mp4 --audio " + dir + "/s.mp3", "'.mp3' is not a sound format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run("./capture " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(std::string("capture: cannot ")), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"plain.txt", "taken.mp4"}));
    }
}

// ffmpeg that fails, at once or after taking every frame: the target keeps its
// old content (or stays absent) and no temporary file is left.
TEST_F(CaptureOutput, failing_ffmpeg_leaves_no_file_at_the_target) {
    const std::string dir = folder("failing");
    const std::string bin = folder("fake-bin");
    struct Case {
        const char* name;
        const char* body; // of the fake ffmpeg; $last is its output file
        const char* args;
    } cases[] = {
        {"fails at once", "echo broken >\"$last\"; echo 'fake ffmpeg: no' >&2; exit 1", "--video"},
        {"fails at the end", "cat >/dev/null; echo broken >\"$last\"; exit 1", "--video"},
        {"killed", "echo broken >\"$last\"; kill -9 $$", "--video"},
        {"sound fails", "echo broken >\"$last\"; exit 1", "--audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nfor a; do last=$a; done\n" << c.body << "\n";
        chmod((bin + "/ffmpeg").c_str(), 0755);
        const bool video = std::string(c.args) == "--video";
        const std::string target = dir + (video ? "/good.mp4" : "/good.wav");
        std::ofstream(target) << "the good file";
        const Outcome r = run("PATH=" + bin + ":$PATH ./capture --from 10 --to 11 --fps 10 --scale 1 " + c.args + " " + target);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("ffmpeg"), std::string::npos) << r.output;
        EXPECT_EQ(contentOf(target), "the good file");
        EXPECT_EQ(namesIn(dir).size(), 1u + !video) << "only the good files, no temporary one";
    }
}

// Start-up exits with status 3 when an asset is missing: the reserved temporary file goes too.
TEST_F(CaptureOutput, missing_assets_leave_no_file) {
    const std::string dir = folder("no-assets");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // A lone copy of the tool: no folder it searches (here, its own, ../share/zorvane) holds the assets.
    const Outcome r = run("cp " + std::string(here) + "/capture " + dir + "/ && cd " + dir +
                          " && { ./capture --from 1 --to 2 --video v.mp4; s=$?; rm -f capture; exit $s; }");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("Couldn't load gfx/"), std::string::npos) << r.output;
    EXPECT_TRUE(namesIn(dir).empty());
}

// The sound alone, from 130 s to the end: the demo's volume 62 of 128 against
// the track itself, then the linear 2-second fade from 138.5 s, silence after.
TEST_F(CaptureOutput, sound_alone_fades_at_the_right_time) {
    if (access("quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music to hear yet";
    const std::string file = folder("sound") + "/end.wav";
    const Outcome r = run("./capture --from 130 --to 150 --audio " + file);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NEAR(probed(probe(file), "duration"), 11.0, 0.01) << "cut at the show's end, 141 s";
    struct Window {
        const char* name;
        double at, seconds; // in the show
        double gain;        // of the track, by the demo's volume and the fade
    } windows[] = {
        {"before the fade", 136, 2, 62.0 / 128},
        {"just before the fade", 138.2, 0.25, 62.0 / 128},
        {"a quarter into the fade", 138.95, 0.1, 0.75 * 62 / 128},
        {"half-way through the fade", 139.45, 0.1, 0.5 * 62 / 128},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const double track = rms(soundOf("quick5.ogg", w.at, w.seconds));
        ASSERT_GT(track, 100) << "the track is nearly silent here";
        EXPECT_NEAR(rms(soundOf(file, w.at - 130, w.seconds)) / track, w.gain, 0.03);
    }
    EXPECT_EQ(rms(soundOf(file, 140.55 - 130, 0.4)), 0) << "silent after the fade";
}

// On a terminal the progress is one line redrawn in place, with a bar.
TEST_F(CaptureOutput, progress_on_a_terminal_is_one_updating_line) {
    if (run("command -v script").status != 0) GTEST_SKIP() << "no script(1) to make a terminal";
    const std::string file = folder("tty") + "/t.mp4";
    const Outcome r = run("script -qec './capture --from 20 --to 21 --fps 30 --scale 1 --video " + file + "' /dev/null");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\r\033[Kcapture ["), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("100%"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" fps "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" s left"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("capture:  10%"), std::string::npos) << "no plain lines on a terminal";
    EXPECT_NE(r.output.find(file + ": 320x240, 30 fps, 1.00 s, H.264 + AAC"), std::string::npos) << r.output;
}

} // namespace

// The capture tool as its users run it: its arguments, the frames it writes, and a short video with the music.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture_run.h"
#include "demo_frames.h"
#include "png_read.h"

namespace {

// Runs the tool with `args` and reads `file`, the PNG it was to write.
::testing::AssertionResult captureToPng(const std::string& args, const std::string& file, RgbImage& image) {
    if (!haveCapture())
        return ::testing::AssertionFailure() << "build the capture target: it lives beside the demo in the run folder";
    const Outcome r = run("./capture " + args);
    if (r.status != 0) return ::testing::AssertionFailure() << "capture" << args << " ended with " << r.status << ": " << r.output;
    if (!pngReadRgb(file, image)) return ::testing::AssertionFailure() << "no readable " << file;
    return ::testing::AssertionSuccess();
}

using CaptureTool = DemoFrames;

TEST_F(CaptureTool, bad_arguments_get_a_reason_and_the_usage_line) {
    ASSERT_TRUE(haveCapture()) << "build the capture target: it lives beside the demo in the run folder";
    struct Case {
        const char* args;
        const char* reason;
    } cases[] = {
        {"", "nothing to capture"},
        {"--at 3", "the last --at has no --png FILE"},
        {"--png a.png", "needs a --at SECONDS before it"},
        {"--at 3 --video v.mp4", "must be followed by --png FILE"},
        {"--at -1 --png a.png", "--at wants seconds"},
        {"--at 1s --png a.png", "--at wants seconds"},
        {"--fps 0 --sheet s.png", "--fps wants a whole number"},
        {"--fps 60.5 --sheet s.png", "--fps wants a whole number"},
        {"--scale 17 --sheet s.png", "--scale wants a whole number"},
        {"--sheet", "--sheet needs a value"},
        {"--frame 3", "unknown argument '--frame'"},
        // Numbers are plain decimals: strtod and strtol would take all of these.
        {"--fps 0x10 --sheet s.png", "--fps wants a whole number"},
        {"--fps ' 60' --sheet s.png", "--fps wants a whole number"},
        {"--fps '60 ' --sheet s.png", "--fps wants a whole number"},
        {"--fps +60 --sheet s.png", "--fps wants a whole number"},
        {"--scale 2x --sheet s.png", "--scale wants a whole number"},
        {"--scale 99999999999999999999 --sheet s.png", "--scale wants a whole number"},
        {"--at 0x10 --png a.png", "--at wants seconds"},
        {"--at ' 3' --png a.png", "--at wants seconds"},
        {"--at inf --png a.png", "--at wants seconds"},
        {"--at nan --png a.png", "--at wants seconds"},
        {"--at 1e2 --png a.png", "--at wants seconds"},
        {"--at 1.2.3 --png a.png", "--at wants seconds"},
        {"--at . --png a.png", "--at wants seconds"},
        {"--at 100001 --png a.png", "--at wants seconds"},
        {"--from 3x --video v.mp4", "--from wants seconds"},
        {"--to '' --video v.mp4", "--to wants seconds"},
        // Ranges and outputs that cannot go together.
        {"--from 10 --to 5 --video v.mp4", "--to must come after --from"},
        {"--from 5 --to 5 --video v.mp4", "--to must come after --from"},
        {"--from 141 --video v.mp4", "--from must be before the end of the show"},
        {"--from 1 --at 3 --png a.png", "--from and --to limit --video, --frames or --audio"},
        {"--video v.gif", "a GIF needs --from and --to"},
        {"--from 1 --video v.gif", "a GIF needs --from and --to"},
        {"--video a.mp4 --video b.mp4", "--video is given twice"},
        {"--frames ''", "--frames needs a non-empty name"},
        // The canvas: two plain numbers joined by a lower-case x, room for the picture.
        {"--canvas 1920 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 1920x --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas x1080 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 1920X1080 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 1920x1080x2 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 0x1080 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas +1920x1080 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas '1920 x1080' --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 16385x1080 --at 3 --png a.png", "--canvas wants WIDTHxHEIGHT"},
        {"--canvas 1280x720 --video v.mp4", "--canvas 1280x720 is smaller than the picture at --scale 4 (1280x960)"},
        {"--canvas 319x240 --at 3 --png a.png", "is smaller than the picture at --scale 1 (320x240)"},
        {"--scale 2 --canvas 640x479 --frames f", "is smaller than the picture at --scale 2 (640x480)"},
        {"--canvas 1921x1080 --video v.mp4", "a .mp4 video needs an even width and height"},
        {"--canvas 1920x1081 --video v.webm", "a .webm video needs an even width and height"},
        {"--canvas 1920x1080 --sheet s.png", "the sheet keeps its own layout"},
        {"--canvas 1920x1080 --audio a.wav", "frames pictures: give --video, --frames or --at/--png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(std::string("./capture ") + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: capture"), std::string::npos) << r.output;
    }
    const Outcome help = run("./capture --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--video FILE"), std::string::npos) << help.output;
}

// Several frames in one pass, asked for out of order; each is the frame the
// demo shows at that time, the same as one drawn here at that time.
TEST_F(CaptureTool, frames_at_chosen_times_as_png) {
    const std::string dir = tempDir();
    struct Case {
        const char* at;
        Uint32 ms; // the frame shown then
        const char* file;
    } cases[] = {
        {"129.6", 129600, "greeting.png"},
        {"120.2", 120200, "black.png"},
        {"120.6", 120600, "logo.png"},
        {"120.6101", 120600, "logo_still.png"}, // the next frame at 60 per second comes at 120616
        {"999", 141000, "after_the_end.png"},   // the demo's last frame
    };
    std::string args;
    for (const Case& c : cases) args += std::string(" --at ") + c.at + " --png " + dir + "/" + c.file;
    RgbImage written;
    ASSERT_TRUE(captureToPng(args, dir + "/" + cases[0].file, written));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(pngReadRgb(dir + "/" + c.file, written));
        resetDemoState();
        frameAt(c.ms);
        const RgbImage expected = surfaceRgb(demo.screen);
        EXPECT_EQ(written.w, 320);
        EXPECT_EQ(written.h, 240);
        EXPECT_TRUE(written.rgb == expected.rgb);
    }
}

TEST_F(CaptureTool, scale_repeats_each_pixel) {
    const std::string file = tempDir() + "/scaled.png";
    RgbImage scaled;
    ASSERT_TRUE(captureToPng("--scale 3 --at 129.6 --png " + file, file, scaled));
    ASSERT_EQ(scaled.w, 960);
    ASSERT_EQ(scaled.h, 720);
    frameAt(129600);
    const RgbImage frame = surfaceRgb(demo.screen);
    int differing = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 960; ++x)
            for (int c = 0; c < 3; ++c)
                differing += scaled.rgb[(size_t(y) * 960 + x) * 3 + c] != frame.rgb[(size_t(y / 3) * 320 + x / 3) * 3 + c];
    EXPECT_EQ(differing, 0);
}

// An odd canvas (fine for a PNG): the margins' odd pixel goes right and down,
// everything round the picture is black, and the picture is the scaled frame.
TEST_F(CaptureTool, canvas_centres_the_scaled_picture_on_black) {
    const std::string file = tempDir() + "/canvas.png";
    RgbImage framed;
    ASSERT_TRUE(captureToPng("--scale 3 --canvas 1001x725 --at 129.6 --png " + file, file, framed));
    ASSERT_EQ(framed.w, 1001);
    ASSERT_EQ(framed.h, 725);
    const int left = 20, top = 2; // (1001 - 960) / 2, (725 - 720) / 2
    frameAt(129600);
    const RgbImage frame = surfaceRgb(demo.screen);
    int differing = 0, litMargin = 0;
    for (int y = 0; y < framed.h; ++y)
        for (int x = 0; x < framed.w; ++x) {
            const Uint8* p = &framed.rgb[(size_t(y) * framed.w + x) * 3];
            const int px = x - left, py = y - top;
            if (px < 0 || py < 0 || px >= 960 || py >= 720) {
                litMargin += p[0] || p[1] || p[2];
                continue;
            }
            for (int c = 0; c < 3; ++c) differing += p[c] != frame.rgb[(size_t(py / 3) * 320 + px / 3) * 3 + c];
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(litMargin, 0);
}

TEST_F(CaptureTool, contact_sheet_holds_28_frames) {
    const std::string file = tempDir() + "/sheet.png";
    RgbImage sheet;
    ASSERT_TRUE(captureToPng("--sheet " + file, file, sheet));
    EXPECT_EQ(sheet.w, 4 + 7 * (320 + 4)); // seven tiles a row
    EXPECT_EQ(sheet.h, 4 + 4 * (240 + 16 + 4)); // four rows, a label under each tile
}

TEST_F(CaptureTool, video_without_ffmpeg_says_so) {
    ASSERT_TRUE(haveCapture());
    const Outcome r = run("/usr/bin/env PATH=/nonexistent ./capture --video " + tempDir() + "/v.mp4");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("ffmpeg is not on PATH"), std::string::npos) << r.output;
}

// At 2 frames a second the whole show is 283 frames: quick to encode, and the
// sound is the same as at any rate.
TEST_F(CaptureTool, video_holds_the_whole_show_with_the_music_faded_at_the_end) {
    ASSERT_TRUE(haveCapture());
    if (run("command -v ffmpeg").status != 0) GTEST_SKIP() << "no ffmpeg";
    const std::string video = tempDir() + "/show.mp4";
    const Outcome r = run("./capture --fps 2 --scale 1 --video " + video);
    ASSERT_EQ(r.status, 0) << r.output;

    const Outcome probe = run("ffprobe -v error -show_entries stream=codec_name,width,height -show_entries "
                          "format=duration -of default=noprint_wrappers=1 '" + video + "'");
    ASSERT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=h264"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=aac"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("width=320\nheight=240"), std::string::npos) << probe.output;
    const size_t at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 141.5, 0.2); // frames 0 to 141 s, half a second each

    if (access("quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music to hear yet";
    // The demo's volume, 62 of 128, against the track itself, then the linear
    // 2-second fade from 138.5 s; AAC keeps the level within a few percent.
    struct Window {
        const char* name;
        double at, seconds;
        double gain; // of the track, by the demo's volume and the fade
    } windows[] = {
        {"middle", 60, 2, 62.0 / 128},
        {"before the fade", 137.9, 0.5, 62.0 / 128},
        {"half-way through the fade", 139.4, 0.2, 0.5 * 62 / 128},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const double track = rms(soundOf("quick5.ogg", w.at, w.seconds));
        ASSERT_GT(track, 100) << "the track is nearly silent here";
        EXPECT_NEAR(rms(soundOf(video, w.at, w.seconds)) / track, w.gain, 0.05);
    }
    const double middle = rms(soundOf(video, 60, 2));
    EXPECT_LT(rms(soundOf(video, 140.6, 0.8)), 0.01 * middle) << "silent after the fade";
}

} // namespace

// The capture tool as its users meet it: the name it gives itself, and the cost it announces for a big lossless video.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "capture.h"
#include "capture_run.h"
#include "test_support.h"

namespace {

// The name is state shared by the whole process: setCaptureName changes what captureName and
// captureUsage return afterwards, so each check must directly follow the call that sets it up.
TEST(CaptureName, the_base_name_it_was_started_by) {
    // The name is what follows the last slash. "/odd/folder/" has nothing there, so it falls back
    // to the installed name, as null and empty do.
    const struct Case {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"./capture", "capture"},
        {"/usr/bin/zorvane-capture", "zorvane-capture"},
        {"zorvane-capture", "zorvane-capture"},
        {"../run/capture", "capture"},
        {nullptr, "zorvane-capture"}, // no argv[0] at all: the installed name
        {"", "zorvane-capture"},
        {"/odd/folder/", "zorvane-capture"},
    };
    for (const Case& c : cases) {
        setCaptureName(c.argv0);
        EXPECT_EQ(std::string(captureName()), c.name) << (c.argv0 ? c.argv0 : "(null)");
    }
    setCaptureName("/usr/bin/zorvane-capture");
    EXPECT_EQ(captureUsage().find("usage: zorvane-capture [--video FILE]"), 0u) << captureUsage();
    // The indent depends on the name's length: "usage: " is 7 characters, "zorvane-capture" 15 and
    // the space after it 1, so the options start at column 23.
    EXPECT_NE(captureUsage().find("\n                       [--at SECONDS"), std::string::npos)
        << "the second line lines up under the first's options: " << captureUsage();
    // The name outlives this test, so leave a known one for whatever runs later in the process.
    setCaptureName("capture");
}

// Installed under its own name (here a link to the run folder's tool), started from another folder.
TEST(CaptureName, installed_it_says_zorvane_capture_in_usage_help_and_errors) {
    ASSERT_EQ(access("./capture", X_OK), 0) << "build the capture target";
    const std::string dir = tempDir() + "/installed";
    // The shell expands $PWD here, which makes the link's target absolute. A relative target would
    // be looked up from the link's own folder and not be found. -f replaces a link that is already
    // there.
    ASSERT_EQ(run("mkdir -p '" + dir + "' && ln -sf \"$PWD/capture\" '" + dir + "/zorvane-capture'").status, 0);
    const std::string tool = "cd '" + dir + "' && ./zorvane-capture ";

    const Outcome help = run(tool + "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.find("usage: zorvane-capture "), 0u) << help.output;
    EXPECT_NE(help.output.find("plain decimals"), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find("run folder"), std::string::npos) << "it need not be run in the run folder:\n"
                                                                 << help.output;
    // 1e2 is a number to C but not a plain decimal, so it is refused with status 2.
    const Outcome bad = run(tool + "--from 1e2 --video v.mp4");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.output.find("zorvane-capture: --from wants seconds"), 0u) << bad.output;
    EXPECT_NE(bad.output.find("usage: zorvane-capture "), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("(zorvane-capture --help says more)"), std::string::npos) << bad.output;
}

// The first "about N MB" of a cost note.
double firstMegabytes(const std::string& note) {
    // Skips the 6 characters of "about "; atof then stops at the first character that is not part
    // of the number. Without a note the result is -1, which fails the lower bound of 100 below.
    const size_t at = note.find("about ");
    return at == std::string::npos ? -1 : std::atof(note.c_str() + at + 6);
}

TEST(LosslessCost, said_above_scale_1_with_the_smaller_way) {
    // 8460 frames plus the one at 141 s itself make 8461; divided by 60 that is 141.017 s, which
    // the note rounds to 141.02.
    const long long show = 141 * 60 + 1; // every frame of the show at 60 fps
    EXPECT_EQ(losslessCostNote(1, show, 60), "") << "scale 1 is already the small way";
    EXPECT_EQ(losslessCostNote(4, 0, 60), "") << "no frames";
    const std::string whole = losslessCostNote(4, show, 60);
    EXPECT_NE(whole.find("scale 4 (1280x960) of 141.02 s"), std::string::npos) << whole;
    EXPECT_NE(whole.find("--scale 1 keeps every pixel as drawn (320x240)"), std::string::npos) << whole;
    EXPECT_GT(firstMegabytes(whole), 100) << whole;
    EXPECT_LT(firstMegabytes(whole), 1000) << whole;
    const std::string clip = losslessCostNote(4, show / 10, 60);
    // Multiplying by ten also multiplies the clip's rounding: half a megabyte becomes 5, which the
    // tolerance of 10 must cover.
    EXPECT_NEAR(firstMegabytes(clip) * 10, firstMegabytes(whole), 10) << "the cost grows with the range";
    EXPECT_LT(firstMegabytes(losslessCostNote(2, show, 60)), firstMegabytes(whole)) << "and with the scale";
}

// Said once, before the frames, for .mkv above scale 1 only.
TEST(LosslessCost, the_tool_says_it_before_a_big_lossless_video) {
    // A tool that isn't built is a failure, whereas a machine without ffmpeg only skips the test.
    ASSERT_EQ(access("./capture", X_OK), 0) << "build the capture target";
    if (run("command -v ffmpeg").status != 0) GTEST_SKIP() << "no ffmpeg";
    const std::string dir = tempDir();
    const struct Case {
        const char* args;
        int notes;
    } cases[] = {
        {"--video big.mkv --from 10 --to 10.05 --scale 2", 1},
        {"--video small.mkv --from 10 --to 10.05 --scale 1", 0},
        {"--video clip.mp4 --from 10 --to 10.05 --scale 4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The tool's path is saved before the cd, because $PWD names the output folder afterwards.
        // The cd lets the cases use bare file names.
        const Outcome r = run("tool=\"$PWD/capture\"; cd '" + dir + "' && \"$tool\" " + c.args);
        EXPECT_EQ(r.status, 0) << r.output;
        int notes = 0;
        // Counts the notes by a phrase each contains once. The ++at steps past the start of a
        // match; without it find would return the same place forever.
        for (size_t at = 0; (at = r.output.find("--scale 1 keeps every pixel", at)) != std::string::npos; ++at) ++notes;
        EXPECT_EQ(notes, c.notes) << r.output;
    }
}

} // namespace

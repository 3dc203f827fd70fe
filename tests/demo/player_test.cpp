// The desktop layer: the command line, the asset folder search and the 60-frame pace at a virtual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx.h"
#include "player.h"
#include "test_support.h"
#include "timedemo.h"

namespace {

// --- options -----------------------------------------------------------------

bool parse(std::vector<std::string> args, PlayerOptions& opt, std::string& error) {
    // The program's name goes in first, as in main's argv. It has to be inserted before the
    // pointers are collected, because an insertion moves the strings and would leave those
    // pointers dangling. args is the function's own copy, so the parser gets writable text that
    // lives until the call returns.
    args.insert(args.begin(), "zorvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parsePlayerOptions(static_cast<int>(argv.size()), argv.data(), opt, error);
}

// A row states only how the result differs from a default PlayerOptions, but the loop also
// compares the fields that should have stayed alone, so an option that disturbs another one fails
// here.
TEST(PlayerOptions, GnuFormsAndDefaults) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        PlayerOptions want;
    };
    // Builds a row's expected value: a default PlayerOptions with one change applied. In
    // scale_3_is_still_given only scaleGiven is set, so that row also relies on 3 being the
    // default scale.
    auto with = [](auto change) {
        PlayerOptions o;
        change(o);
        return o;
    };
    // Seconds become whole milliseconds by rounding: 50.5 gives 50500, and 0.0004 is 0.4 ms and
    // gives 0. The last row passes --to without --timedemo, which is an error by itself but not
    // when help is asked for.
    const Case cases[] = {
        {"no_arguments_is_the_show", {}, PlayerOptions{}},
        {"flags", {"--fullscreen", "--mute", "--loop", "--uncapped"},
         with([](PlayerOptions& o) { o.fullscreen = o.mute = o.loop = o.uncapped = true; })},
        {"scale_as_next_argument", {"--scale", "2"}, with([](PlayerOptions& o) { o.scale = 2; o.scaleGiven = true; })},
        {"scale_after_equals", {"--scale=10"}, with([](PlayerOptions& o) { o.scale = 10; o.scaleGiven = true; })},
        {"scale_3_is_still_given", {"--scale=3"}, with([](PlayerOptions& o) { o.scaleGiven = true; })},
        {"the_last_repeat_wins", {"--scale", "2", "--scale=5"},
         with([](PlayerOptions& o) { o.scale = 5; o.scaleGiven = true; })},
        {"from_in_seconds", {"--from", "50.5"}, with([](PlayerOptions& o) { o.fromMs = 50500; })},
        {"from_rounds_to_the_millisecond", {"--from=0.0004"}, with([](PlayerOptions& o) { o.fromMs = 0; })},
        {"from_just_before_the_end", {"--from", "140.999"}, with([](PlayerOptions& o) { o.fromMs = 140999; })},
        // The capture tool's plain decimals: a point at either end, leading zeros.
        {"from_a_point_first", {"--from", ".5"}, with([](PlayerOptions& o) { o.fromMs = 500; })},
        {"from_a_point_last", {"--from=80."}, with([](PlayerOptions& o) { o.fromMs = 80000; })},
        {"scale_leading_zero", {"--scale", "04"}, with([](PlayerOptions& o) { o.scale = 4; o.scaleGiven = true; })},
        {"data_folder", {"--data", "some/dir"}, with([](PlayerOptions& o) { o.dataDir = "some/dir"; })},
        {"data_with_equals_in_the_name", {"--data=a=b"}, with([](PlayerOptions& o) { o.dataDir = "a=b"; })},
        {"help", {"--help"}, with([](PlayerOptions& o) { o.help = true; })},
        {"short_help", {"-h"}, with([](PlayerOptions& o) { o.help = true; })},
        {"version", {"--version"}, with([](PlayerOptions& o) { o.version = true; })},
        {"timedemo_alone_is_the_whole_show", {"--timedemo"}, with([](PlayerOptions& o) { o.timedemo = true; })},
        {"timedemo_range", {"--to=22", "--timedemo", "--from", "20"},
         with([](PlayerOptions& o) { o.timedemo = true; o.fromMs = 20000; o.toMs = 22000; })},
        {"timedemo_to_the_very_end", {"--timedemo", "--to", "141"},
         with([](PlayerOptions& o) { o.timedemo = true; o.toMs = 141000; })},
        {"timedemo_to_one_ms_after_from", {"--timedemo", "--from", "5", "--to", "5.001"},
         with([](PlayerOptions& o) { o.timedemo = true; o.fromMs = 5000; o.toMs = 5001; })},
        {"help_answers_even_a_to_alone", {"--to", "3", "--help"}, with([](PlayerOptions& o) { o.help = true; o.toMs = 3000; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parser writes into the object it is given, so a fresh one per row keeps an earlier
        // row's settings out of the comparison.
        PlayerOptions o;
        std::string error;
        // Stops the whole test on a refused row, since the fields compared below mean little after
        // a failed parse.
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(o.help, c.want.help);
        EXPECT_EQ(o.version, c.want.version);
        EXPECT_EQ(o.fullscreen, c.want.fullscreen);
        EXPECT_EQ(o.mute, c.want.mute);
        EXPECT_EQ(o.loop, c.want.loop);
        EXPECT_EQ(o.uncapped, c.want.uncapped);
        EXPECT_EQ(o.scale, c.want.scale);
        EXPECT_EQ(o.scaleGiven, c.want.scaleGiven);
        EXPECT_EQ(o.fromMs, c.want.fromMs);
        EXPECT_EQ(o.dataDir, c.want.dataDir);
        EXPECT_EQ(o.timedemo, c.want.timedemo);
        EXPECT_EQ(o.toMs, c.want.toMs);
    }
}

// The refusals come in three kinds: an option that is unknown or misused, a value out of form or
// range, and options that do not fit together. Ranges are judged after rounding: 140.9996 s is
// 140999.6 ms, which rounds to 141000 and so is too late a start. The order of --from and --to on
// the command line makes no difference to their check.
TEST(PlayerOptions, BadOptionsAndValuesSayWhatWasWrong) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        // Only a part of the message is looked for, so rows after the first of a kind can give
        // just the tail that quotes the bad value.
        const char* error;
    } cases[] = {
        {"unknown_option", {"--foo"}, "unrecognized option '--foo'"},
        {"unknown_with_value", {"--foo=1"}, "unrecognized option '--foo'"},
        {"no_abbreviations", {"--full"}, "unrecognized option '--full'"},
        {"unknown_short_option", {"-x"}, "unrecognized option '-x'"},
        {"a_bare_double_dash", {"--"}, "unrecognized option '--'"},
        {"a_plain_argument", {"play"}, "unexpected argument 'play'"},
        {"value_missing_at_the_end", {"--mute", "--scale"}, "option '--scale' requires an argument"},
        {"value_given_to_a_flag", {"--mute=yes"}, "option '--mute' doesn't allow an argument"},
        {"scale_0", {"--scale", "0"}, "--scale wants a whole number from 1 to 10, not '0'"},
        {"scale_11", {"--scale=11"}, "--scale wants a whole number from 1 to 10, not '11'"},
        {"scale_not_a_number", {"--scale", "x3"}, "--scale wants a whole number from 1 to 10, not 'x3'"},
        {"scale_with_a_tail", {"--scale", "3x"}, "not '3x'"},
        {"scale_empty", {"--scale="}, "not ''"},
        {"from_negative", {"--from", "-1"}, "--from wants seconds from 0 to 140.999, not '-1'"},
        {"from_at_the_end", {"--from", "141"}, "not '141'"},
        {"from_rounding_to_the_end", {"--from", "140.9996"}, "not '140.9996'"},
        {"from_not_a_number", {"--from", "nan"}, "not 'nan'"},
        {"from_minutes_and_seconds", {"--from=1:20"}, "not '1:20'"},
        {"from_huge", {"--from", "1e300"}, "not '1e300'"},
        // Read as capture reads seconds and whole numbers: what strtod or strtol would also take is refused.
        {"from_exponent", {"--from", "1e2"}, "--from wants seconds from 0 to 140.999, not '1e2'"},
        {"from_plus_sign", {"--from", "+5"}, "not '+5'"},
        {"from_leading_blank", {"--from", " 5"}, "not ' 5'"},
        {"from_hex", {"--from", "0x10"}, "not '0x10'"},
        {"from_infinity", {"--from", "inf"}, "not 'inf'"},
        {"from_decimal_comma", {"--from", "5,5"}, "not '5,5'"},
        {"scale_plus_sign", {"--scale", "+3"}, "--scale wants a whole number from 1 to 10, not '+3'"},
        {"scale_leading_blank", {"--scale", " 3"}, "not ' 3'"},
        {"scale_with_a_point", {"--scale", "3.0"}, "not '3.0'"},
        {"data_empty", {"--data="}, "--data wants a folder, not an empty name"},
        {"to_without_timedemo", {"--to", "5"}, "--to works only with --timedemo"},
        {"to_zero", {"--timedemo", "--to", "0"}, "--to wants seconds from 0.001 to 141, not '0'"},
        {"to_past_the_end", {"--timedemo", "--to", "141.0005"}, "not '141.0005'"},
        {"to_not_after_from", {"--timedemo", "--from", "30", "--to", "30"}, "--to must come after --from"},
        {"to_before_from", {"--timedemo", "--to", "10", "--from", "30"}, "--to must come after --from"},
        {"timedemo_with_loop", {"--timedemo", "--loop"}, "--timedemo plays the show once: it does not go with --loop"},
        {"timedemo_takes_no_value", {"--timedemo=1"}, "option '--timedemo' doesn't allow an argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// --- asset folder ------------------------------------------------------------

std::string cwd() {
    char buf[PATH_MAX];
    // A failed getcwd gives an empty string. On success the text is copied into the returned
    // string before buf goes out of scope.
    return getcwd(buf, sizeof buf) ? buf : "";
}

// Builds three folders to search: full has the marker file, empty has nothing, and fake has a
// folder under the marker's name. The current folder belongs to the whole process, so it is
// remembered before a test and put back afterwards; otherwise later tests would run wherever the
// last search ended.
class AssetFolders : public ::testing::Test {
protected:
    void SetUp() override {
        start = cwd();
        // The tests compare paths built from root with what getcwd answers, so tempDir has to give
        // an absolute path free of symbolic links.
        root = tempDir() + "/assets_search";
        // Parents come before their children because mkdir creates only the last part of a path;
        // the empty entry makes root itself. From the second test on the folders already exist,
        // and the failing mkdir calls are ignored.
        for (const char* d : {"", "/full", "/full/gfx", "/empty", "/fake", "/fake/gfx", "/fake/gfx/lfont.bmp"})
            mkdir((root + d).c_str(), 0755); // in fake/ the marker is a folder, not a file
        // The file stays empty: the search is expected to accept full by the marker's presence,
        // without reading a picture from it.
        std::fclose(std::fopen((root + "/full/gfx/lfont.bmp").c_str(), "wb"));
    }
    void TearDown() override { ASSERT_EQ(chdir(start.c_str()), 0); }
    std::string start, root;
};

TEST_F(AssetFolders, DataFolderIsTheOnlyOneTried) {
    struct Case {
        const char* name;
        std::string data;
        bool found;
    } cases[] = {
        {"holds_them", root + "/full", true},
        {"relative_to_the_current_folder", "assets_search/full", true},
        {"empty_folder", root + "/empty", false},
        {"marker_is_a_folder", root + "/fake", false},
        {"no_such_folder", root + "/nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful row moves the process into the folder it found, so the start is set again
        // for each row. The relative row depends on it: assets_search/full would not resolve from
        // inside root/full.
        ASSERT_EQ(chdir(tempDir().c_str()), 0);
        std::string error;
        EXPECT_EQ(enterAssetFolder(c.data, error), c.found);
        // The expected path is worked out from tempDir, the current folder at the time of the
        // call, and not from cwd(), which may have changed by now.
        const std::string absolute = c.data[0] == '/' ? c.data : tempDir() + "/" + c.data;
        if (c.found) {
            EXPECT_EQ(cwd(), absolute);
        } else {
            EXPECT_EQ(error, "Couldn't load gfx/lfont.bmp: not found in " + absolute + " (--data)");
            EXPECT_EQ(cwd(), tempDir()) << "stays where it was";
        }
    }
}

TEST_F(AssetFolders, CurrentFolderFirst) {
    ASSERT_EQ(chdir((root + "/full").c_str()), 0);
    std::string error;
    // An empty name stands for no --data, which turns on the search through the usual folders.
    EXPECT_TRUE(enterAssetFolder("", error)) << error;
    EXPECT_EQ(cwd(), root + "/full");
}

TEST_F(AssetFolders, NoneHoldsThemNamesEveryFolderTriedInOrder) {
    ASSERT_EQ(chdir((root + "/empty").c_str()), 0);
    const std::vector<AssetFolder> folders = assetFolders("");
    ASSERT_EQ(folders.size(), 3u); // this test program's folder holds no assets, nor does ../share/zorvane
    EXPECT_EQ(folders[0].path, root + "/empty");
    // Where the test program lies depends on the build, so its folder is taken from the list
    // itself. The installed folder is then checked against it by swapping the last part: /x/bin
    // gives /x/share/zorvane.
    const std::string bin = folders[1].path;
    EXPECT_EQ(folders[2].path, bin.substr(0, bin.rfind('/')) + "/share/zorvane");
    std::string error;
    EXPECT_FALSE(enterAssetFolder("", error));
    EXPECT_EQ(error, "Couldn't load gfx/lfont.bmp: not found in " + root + "/empty (current folder), " + bin +
                         " (program's folder), " + folders[2].path + " (installed)");
}

// A relative name is joined to the folder current at the time of the call, so it must be converted
// before enterAssetFolder moves the process. An empty name stays empty and does not turn into the
// current folder.
TEST(AbsolutePath, RelativeNamesKeepTheirMeaningAfterAChangeOfFolder) {
    EXPECT_EQ(absolutePath("out/a.png"), cwd() + "/out/a.png");
    EXPECT_EQ(absolutePath("/tmp/a.png"), "/tmp/a.png");
    EXPECT_EQ(absolutePath(""), "");
}

// --- pace ----------------------------------------------------------------------

Uint32 virtualNow = 0;
// What the pace asked for, one entry per sleep, without any overrun. runFrames clears it first, so
// waits[n] is the wait after frame n.
std::vector<Uint32> waits;
Uint32 virtualClock() { return virtualNow; }
// Sleeping only moves the virtual clock forward, so a minute of frames passes without real waiting
// and with the same times on every run.
void virtualSleep(Uint32 ms) {
    virtualNow += ms;
    waits.push_back(ms);
}

// A busy machine's sleep: it wakes 1 to 5 ms late, in a fixed pseudo-random order.
Uint32 oversleepSeed = 1;
void oversleep(Uint32 ms) {
    // The request is recorded first and the lateness added after it, so waits still shows what was
    // asked for.
    virtualSleep(ms);
    oversleepSeed = oversleepSeed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short cycle.
    // From seed 1 the first state is 1103527590, its upper half is 16838, and 16838 % 5 = 3 makes
    // the first sleep 4 ms late.
    virtualNow += 1 + (oversleepSeed >> 16) % 5;
}

// Runs frames that take work[n] ms each from `start`; returns when each was shown.
std::vector<Uint32> runFrames(Uint32 start, const std::vector<Uint32>& work, FramePace::Sleep sleep = virtualSleep,
                              bool tellStarts = false) {
    gfxSetClockSource(virtualClock);
    virtualNow = start;
    waits.clear();
    FramePace pace(sleep);
    std::vector<Uint32> shown;
    for (Uint32 w : work) {
        if (tellStarts) pace.frameStarts();
        virtualNow += w; // drawing, then the flip
        shown.push_back(virtualNow);
        pace.waitForNextFrame();
    }
    gfxSetClockSource(nullptr);
    return shown;
}

// Frame n is shown no earlier than n/60 s after the first, and never more than 61 in a second
// (the frame after a slow one comes after the yield alone, so 61 can meet in one second).
void expectPaced(const std::vector<Uint32>& shown) {
    for (size_t n = 0; n < shown.size(); ++n) {
        // Unsigned subtraction gives the right distance even when the clock wraps between the two
        // frames.
        const Uint32 since = shown[n] - shown[0];
        // This is since / 1000 >= n / 60 multiplied out to stay in whole numbers. Frame 1 passes
        // at 17 ms, as 60 * 17 = 1020, and fails at 16 ms with 960.
        ASSERT_GE(60ull * since, 1000ull * n) << "frame " << n << " at " << since << " ms";
    }
    // Frames n to n + 61 are 62 frames. Adding on the left keeps short runs out of the loop,
    // whereas size() - 61 would wrap to a huge number.
    for (size_t n = 0; n + 61 < shown.size(); ++n)
        ASSERT_GE(shown[n + 61] - shown[n], 1000u) << "62 frames within a second from frame " << n;
}

TEST(FramePace, SixtyFramesASecondOnAFastMachine) {
    struct Case {
        const char* name;
        // The last row starts 4096 ms before the 32-bit clock wraps, so its ten seconds of frames
        // run across zero.
        Uint32 start;
        Uint32 workMs;
    } cases[] = {
        {"frames_of_3_ms", 0, 3},
        {"frames_of_0_ms", 5000, 0},
        {"frames_of_15_ms", 77, 15}, // with the yield, just under a period
        {"across_the_32_bit_wrap", 0xFFFFF000u, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 600 frames have 599 gaps, which at 60 a second is 9983 whole milliseconds; with the 17
        // ms allowance the last frame may come 10000 ms after the first.
        const std::vector<Uint32> shown = runFrames(c.start, std::vector<Uint32>(600, c.workMs));
        expectPaced(shown);
        // Nothing is lost to rounding either: 600 frames take 10 s, give or take a frame.
        EXPECT_LE(shown.back() - shown.front(), 599 * 1000 / 60 + 17u);
        // Even a frame with no time to spare gives the system at least the yield.
        for (Uint32 w : waits) EXPECT_GE(w, kYieldMs);
    }
}

TEST(FramePace, SlowFrameIsFollowedByTheYieldAloneAndNoBurst) {
    std::vector<Uint32> work(200, 3);
    work[50] = 80;  // a stall
    // A period is 16.67 ms, so 25 ms of work overruns it by about 8 ms, while the 80 ms stall
    // misses several periods.
    work[120] = 25; // late by less than a period: no wait either
    const std::vector<Uint32> shown = runFrames(1000, work);
    expectPaced(shown);
    EXPECT_EQ(waits[50], kYieldMs);
    EXPECT_EQ(waits[120], kYieldMs);
    // Frame 51 comes after the yield alone and may be close to frame 50, so the check starts with
    // the gap before frame 52. The limit is 16 because a period of 16.67 ms shows up as 16 or 17
    // on a clock of whole milliseconds.
    for (size_t n = 52; n < 100; ++n) EXPECT_GE(shown[n] - shown[n - 1], 16u) << "no catching up at " << n;
}

// Frames that end a few ms late keep the grid: a late frame used to start the
// count afresh, and on a busy machine every few frames lost part of a period.
TEST(FramePace, SixtyFramesASecondWhenEverySleepOverruns) {
    const struct Case {
        const char* name;
        Uint32 workMs;
    } cases[] = {
        {"frames_of_3_ms", 3},
        {"frames_of_8_ms", 8},
        {"frames_of_12_ms_sometimes_end_late", 12}, // with a 5 ms overrun, past the next frame's time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the sequence afresh gives each row the same overruns, whatever ran before it.
        oversleepSeed = 1;
        // One minute of frames at 60 a second, plus frame 0.
        const std::vector<Uint32> shown = runFrames(500, std::vector<Uint32>(60 * 60 + 1, c.workMs), oversleep);
        expectPaced(shown); // never more than 61 in any second
        // From frame 1, the first one the pace started: frame 0 was shown without a wait.
        const double seconds = (shown.back() - shown[1]) / 1000.0;
        // Of 3601 times the first is left out, which leaves 3599 gaps, hence size() - 2. At
        // exactly 60 a second they last 59.98 s; the tolerance lets the run be about 0.15 s longer
        // or shorter.
        EXPECT_NEAR((shown.size() - 2) / seconds, 60.0, 0.15) << "a minute of frames took " << seconds << " s";
    }
}

// Told when frames start, the grid starts with the first frame's start: the
// second is shown a period after the first, not a period plus its drawing.
TEST(FramePace, FirstTwoFramesAPeriodApartWhenStartsAreKnown) {
    const struct Case {
        const char* name;
        std::vector<Uint32> work;
        Uint32 firstGap;
    } cases[] = {
        {"frames_of_11_ms", std::vector<Uint32>(120, 11), 17},
        {"frames_of_1_ms", std::vector<Uint32>(120, 1), 17},
        {"a_first_frame_slower_than_a_period_starts_at_its_end", [] {
             std::vector<Uint32> w(120, 5);
             w[0] = 40;
             return w;
         }(), 17 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> shown = runFrames(2000, c.work, virtualSleep, true);
        expectPaced(shown);
        EXPECT_EQ(shown[1] - shown[0], c.firstGap);
        for (size_t n = 2; n < shown.size(); ++n) EXPECT_LE(shown[n] - shown[n - 1], 17u) << "at frame " << n;
        EXPECT_LE(shown.back() - shown[1], 118 * 1000 / 60 + 1u); // and no time lost after it
    }
}

TEST(FramePace, SlowMachineWaitsForNothing) {
    // The times shown are not needed here; the test reads the requests that runFrames leaves in
    // waits.
    runFrames(0, std::vector<Uint32>(300, 20)); // 20 ms a frame: 50 frames a second at best
    // After the first frame, which has no history, there is only ever the yield.
    for (size_t n = 1; n < waits.size(); ++n) EXPECT_EQ(waits[n], kYieldMs) << "after frame " << n;
}

// Driven by hand, since runFrames only moves the clock forward. If the pace held on to its old
// schedule, it would ask for nearly 100 seconds at time 20; it may ask for one period at most.
TEST(FramePace, ClockGoingBackNeverMeansALongWait) {
    gfxSetClockSource(virtualClock);
    virtualNow = 100000;
    waits.clear();
    FramePace pace(virtualSleep);
    pace.waitForNextFrame();
    virtualNow = 20; // the show started again from 0
    EXPECT_LE(pace.waitForNextFrame(), 17u);
    // Makes the present moment frame 0 again. The next frame is then due 16.67 ms later, and the
    // wait is 17 because 16 would end too early.
    pace.restart();
    const Uint32 first = virtualNow;
    EXPECT_EQ(pace.waitForNextFrame(), 17u); // frame 1 is due 16.67 ms after frame 0
    EXPECT_EQ(virtualNow - first, 17u);
    gfxSetClockSource(nullptr);
}

} // namespace

// --- timedemo's file -----------------------------------------------------------

namespace {

TEST(TimedemoReport, ScenesFollowTheTimelineWindows) {
    // The rows take the first and last tick of each scene, so a boundary that moves by one tick in
    // either direction is caught.
    const struct Case {
        Sint32 tick;
        const char* scene;
    } cases[] = {{0, "black"},   {1, "fire"},   {79, "fire"},   {80, "bobs"},     {129, "bobs"},    {130, "plasma"},
                 {159, "plasma"}, {160, "logo"}, {239, "logo"}, {240, "credits"}, {282, "credits"}};
    for (const Case& c : cases) EXPECT_STREQ(timedemoSceneOf(c.tick), c.scene) << "tick " << c.tick;
}

TEST(TimedemoReport, MedianWorstAndFramesASecondPerScene) {
    // A log entry is the frame's tick, which decides the scene, and its time in microseconds.
    TimedemoLog log;
    // Fire's times out of order: the median is the lower middle of 4 sorted (10, 20, 30, 40).
    for (long long t : {40, 10, 30, 20}) log.add(79, t);
    // Sorted, these are 5, 7 and 1000000, so the median is 7. The show's total is fire's 100 plus
    // 1000012 here, 1000112 in all.
    for (long long t : {5, 1000000, 7}) log.add(80, t); // one long stall: the worst, not the median
    // The frame count comes from the log, while the range in the report comes from the two frame
    // numbers passed in, at 60 a second: 4739 / 60 = 78.983 and 4800 / 60 = 80.
    EXPECT_EQ(log.frames(), 7);
    // 7 frames in 1,000,112 us: 6.999... a second, rounded to the hundredth.
    EXPECT_EQ(log.report("9.8.7", 4739, 4800),
              "zorvane-timedemo 1\n"
              "version 9.8.7\n"
              "range 78.983 80.000\n"
              "scene fire 4 20 40\n"
              "scene bobs 3 7 1000000\n"
              "show 7 1000112 7.00\n");
}

TEST(TimedemoReport, OneFrameAndTheWholeShowsRange) {
    TimedemoLog log;
    // With a single frame the median and the worst are the same, and scenes without frames get no
    // line. 8461 / 60 is 141.01666..., printed as 141.016, so the range is cut to the millisecond
    // and not rounded, while 59.9988 frames a second is rounded to 60.00.
    log.add(282, 16667);
    EXPECT_EQ(log.report("1", 8460, 8461), "zorvane-timedemo 1\nversion 1\nrange 141.000 141.016\n"
                                           "scene credits 1 16667 16667\nshow 1 16667 60.00\n");
}

} // namespace

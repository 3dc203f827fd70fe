// The desktop program as a user meets it: options, asset errors, --from, --loop, the pace, the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gfx.h"
#include "run_support.h"
#include "test_support.h"

namespace {

const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
// Were SDL started, this driver would end the run with status 1.
const std::vector<std::string> kNoVideo = {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy"};

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string>& more) {
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

TEST(Player, HelpAndVersionGoToStandardOutput) {
    const struct Case {
        const char* name;
        std::vector<std::string> command;
        std::string start; // what standard output begins with
    } cases[] = {
        {"help", {"./zorvane", "--help"}, "Usage: zorvane [OPTION]..."},
        {"help_wins_over_the_rest", {"./zorvane", "--from", "3", "--help"}, "Usage: zorvane [OPTION]..."},
        {"version", {"./zorvane", "--version"}, "zorvane " DEMO_VERSION "\n"},
        {"capture_version", {"./capture", "--version"}, "zorvane-capture " DEMO_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = runIn(DEMO_RUN_DIR, c.command, kNoVideo);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output.rfind(c.start, 0), 0u) << r.output;
    }
    RunResult help = runIn(DEMO_RUN_DIR, {"./zorvane", "--help"}, kNoVideo);
    for (const char* option : {"--fullscreen", "--scale K", "--mute", "--from SECONDS", "--loop", "--data DIR",
                               "--uncapped", "--timedemo", "--to SECONDS", "--version", "Exit status"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST(Player, BadOptionPrintsOneLineAndTheUsageAndStartsNothing) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {"unknown", {"--bogus"}, "zorvane: unrecognized option '--bogus'"},
        {"scale_out_of_range", {"--scale", "0"}, "zorvane: --scale wants a whole number from 1 to 10, not '0'"},
        {"from_past_the_end", {"--from=200"}, "zorvane: --from wants seconds from 0 to 140.999, not '200'"},
        {"from_with_an_exponent", {"--from", "1e2"}, "zorvane: --from wants seconds from 0 to 140.999, not '1e2'"},
        {"missing_value", {"--data"}, "zorvane: option '--data' requires an argument"},
        {"bad_after_good", {"--mute", "now"}, "zorvane: unexpected argument 'now'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {"./zorvane"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        RunResult r = runIn(DEMO_RUN_DIR, command, kNoVideo);
        EXPECT_EQ(r.status, 64) << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, std::string(c.line) + "\n" +
                                "Usage: zorvane [--fullscreen] [--scale K] [--mute] [--from SECONDS] [--loop] "
                                "[--data DIR] [--uncapped]\n"
                                "       zorvane --timedemo [--from SECONDS] [--to SECONDS] [--mute] [--data DIR]\n"
                                "Try 'zorvane --help' for more information.\n");
    }
}

TEST(Player, AssetsFoundFromAnywhereOrEveryFolderTriedIsNamed) {
    // A lone copy of the program in a folder of its own, started from an empty folder.
    const std::string root = tempDir() + "/lone";
    const std::string bin = root + "/bin", elsewhere = root + "/elsewhere";
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + bin + "' '" + elsewhere + "' && cp '" DEMO_RUN_DIR
                           "/zorvane' '" + bin + "/'").c_str()),
              0);
    RunResult r = runIn(elsewhere, {bin + "/zorvane"}, kHeadless);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.errors, "Couldn't load gfx/lfont.bmp: not found in " + elsewhere + " (current folder), " + bin +
                            " (program's folder), " + root + "/share/zorvane (installed)\n");

    r = runIn(elsewhere, {bin + "/zorvane", "--data", "no/such/folder"}, kHeadless);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.errors, "Couldn't load gfx/lfont.bmp: not found in " + elsewhere + "/no/such/folder (--data)\n");

    // --data finds them from anywhere: the last second of the show, at 20 times the speed.
    r = runIn(elsewhere, {"faketime", "-f", "+0 x20", bin + "/zorvane", "--data", DEMO_RUN_DIR, "--from", "140"},
              kHeadless);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
}

// --- frames seen from outside, through the preloaded flip watcher ---------------

struct Rgb {
    Uint8 r, g, b;
};

// The picture saved by the watcher, as colours, row by row; empty when there is none.
std::vector<Rgb> loadShot(const std::string& file, int& w, int& h) {
    std::vector<Rgb> px;
    SDL_Surface* s = SDL_LoadBMP(file.c_str());
    if (!s) return px;
    w = s->w;
    h = s->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c;
            SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &c.r, &c.g, &c.b);
            px.push_back(c);
        }
    SDL_FreeSurface(s);
    return px;
}

std::vector<std::string> watched(const std::string& shot, int atFlip) {
    const std::string n = std::to_string(atFlip);
    return {"LD_PRELOAD=" FLIP_SHIM, "FLIP_SHOT=" + shot, "FLIP_SHOT_AT=" + n, "FLIP_QUIT_AFTER=" + n};
}

TEST(Player, FromFiftySecondsShowsTheBobsInItsFirstSecond) {
    const std::string shot = tempDir() + "/from50.bmp";
    RunResult r = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", "50"}, with(kHeadless, watched(shot, 30)));
    ASSERT_EQ(r.status, 0) << r.errors; // the watcher closed it after 30 frames, half a second at 60
    int w = 0, h = 0;
    const std::vector<Rgb> px = loadShot(shot, w, h);
    ASSERT_EQ(w * h, 320 * 240);
    // The bobs are the only blue things in the show before the logo; the fire would light the bottom rows.
    const long blue = std::count_if(px.begin(), px.end(), [](Rgb c) { return c.b > 150 && c.r < 120; });
    const long bottomLit = std::count_if(px.end() - 320 * 4, px.end(), [](Rgb c) { return c.r > 60; });
    EXPECT_GT(blue, 200) << "no bob";
    EXPECT_EQ(bottomLit, 0) << "fire in the bottom rows";
}

// Root mean square of the s16 samples SDL's disk audio driver wrote, digital silence left
// out: the device plays it while a late start draws the frames before it.
double rmsOfFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    double sum = 0;
    long n = 0;
    for (char b[2]; in.read(b, 2);) {
        const double v = static_cast<int16_t>(uint8_t(b[0]) | uint8_t(b[1]) << 8);
        sum += v * v;
        n += v != 0;
    }
    return n ? std::sqrt(sum / n) : 0;
}

TEST(Player, FromPlacesTheMusicAtTheSameTime) {
    if (access(DEMO_RUN_DIR "/quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music in the run folder";
    // The track's first seconds are a soft pad; at 30 s the drums and bass play, about 1.7 times the
    // RMS (the mastering lifts the opening), and a --from that missed the music would give 1.
    double rms[2];
    const char* from[2] = {"0", "30"};
    for (int k = 0; k < 2; ++k) {
        const std::string file = tempDir() + "/from_" + from[k] + ".raw";
        RunResult r = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", from[k]},
                            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file,
                             "LD_PRELOAD=" FLIP_SHIM, "FLIP_QUIT_AFTER=90"});
        ASSERT_EQ(r.status, 0) << r.errors;
        rms[k] = rmsOfFile(file);
        std::remove(file.c_str());
    }
    EXPECT_GT(rms[0], 100) << "no music from 0 s";
    EXPECT_GT(rms[1], 1.4 * rms[0]) << "from 0 s: " << rms[0] << ", from 30 s: " << rms[1];
}

TEST(Player, LoopStartsTheShowAgain) {
    // From 140 s the show ends after about a second; 150 frames later is only possible when it starts again.
    const std::string shot = tempDir() + "/loop.bmp";
    std::remove(shot.c_str());
    RunResult once = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", "140"}, with(kHeadless, watched(shot, 150)));
    EXPECT_EQ(once.status, 0) << once.errors;
    EXPECT_NE(access(shot.c_str(), F_OK), 0) << "without --loop the show had ended";

    RunResult looped = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", "140", "--loop"}, with(kHeadless, watched(shot, 150)));
    ASSERT_EQ(looped.status, 0) << looped.errors;
    int w = 0, h = 0;
    const std::vector<Rgb> px = loadShot(shot, w, h);
    ASSERT_EQ(w * h, 320 * 240);
    // A second or so into the new round: the fire burns over the bottom rows.
    const long bottomLit = std::count_if(px.end() - 320 * 4, px.end(), [](Rgb c) { return c.r > 60; });
    EXPECT_GT(bottomLit, 320 * 4 / 2) << "no fire: the show did not start again";
}

// --- under a real X server -------------------------------------------------------

bool haveX() { return onPath("xvfb-run") && onPath("xwininfo") && onPath("xprop") && onPath("xdotool"); }

std::vector<std::string> inX(const std::vector<std::string>& command) {
    std::vector<std::string> full = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

struct Flips {
    std::vector<double> t;      // when each flip came, in seconds
    std::vector<double> drawMs; // what each frame cost to draw and show, from the wake before it
};

// A watcher's log.
Flips readFlips(const std::string& log) {
    std::ifstream in(log);
    Flips f;
    for (long long us, drawUs; in >> us >> drawUs;) {
        f.t.push_back(us / 1e6);
        if (drawUs >= 0) f.drawMs.push_back(drawUs / 1e3);
    }
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

size_t mostInOneSecond(const std::vector<double>& t) {
    size_t most = 0;
    for (size_t i = 0; i < t.size(); ++i)
        most = std::max(most, size_t(std::lower_bound(t.begin(), t.end(), t[i] + 1.0) - t.begin()) - i);
    return most;
}

// The paced and the uncapped player side by side in one X server, so that both
// meet the same load. What load cannot change is checked always: the paced one
// never shows more than 61 frames in any second. That the uncapped one draws
// more is checked only when the paced frames, drawn at the same time, show that
// the machine had room for twice the pace; how many frames a loaded machine
// manages is the virtual-clock tests' business.
TEST(Player, SixtyFramesASecondInAWindowAndMoreWhenUncapped) {
    if (!haveX()) GTEST_SKIP() << "xvfb-run, xwininfo, xprop or xdotool is not installed";
    const std::string paced = tempDir() + "/flips_paced.txt", uncapped = tempDir() + "/flips_uncapped.txt";
    // Four seconds of flipping each, however long the start-up takes on a busy machine. A
    // 320x240 window keeps the X server's share small; the pace does not depend on it.
    const std::string script = "env LD_PRELOAD=" FLIP_SHIM " FLIP_QUIT_AFTER_MS=4000 FLIP_LOG=" + paced +
                               " ./zorvane --from 100 --scale 1 & p=$!; env LD_PRELOAD=" FLIP_SHIM
                               " FLIP_QUIT_AFTER_MS=4000 FLIP_LOG=" + uncapped +
                               " ./zorvane --from 100 --scale 1 --uncapped; u=$?; wait $p && exit $u";
    RunResult r = runIn(DEMO_RUN_DIR, inX({"sh", "-c", script}), {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_EQ(r.status, 0) << r.errors;

    const Flips p = readFlips(paced), u = readFlips(uncapped);
    ASSERT_GT(p.t.size(), 60u);
    ASSERT_GT(u.t.size(), 60u);
    const auto rate = [](const Flips& f) { return (f.t.size() - 1) / (f.t.back() - f.t.front()); };
    const auto report = [&rate](const char* name, const Flips& f) {
        std::printf("%s: %zu flips in %.2f s, %.1f a second, at most %zu in one second, "
                    "%.1f ms to draw and show a frame\n",
                    name, f.t.size(), f.t.back() - f.t.front(), rate(f), mostInOneSecond(f.t), median(f.drawMs));
    };
    report("paced", p);
    report("uncapped", u);
    EXPECT_GT(p.t.back() - p.t.front(), 3.9);
    EXPECT_LE(rate(p), 61.0);
    EXPECT_LE(mostInOneSecond(p.t), 61u);
    if (median(p.drawMs) < 1000.0 / 60 / 2)
        EXPECT_GT(mostInOneSecond(u.t), 61u) << "never more than 60 frames in a second";
    else
        std::printf("uncapped: not compared, a paced frame took %.1f ms to draw and show\n", median(p.drawMs));
}

TEST(Player, WindowTitleScaleAndVolumeShownForAMoment) {
    if (!haveX()) GTEST_SKIP() << "xvfb-run, xwininfo, xprop or xdotool is not installed";
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::vector<std::string> args;
        const char* size;
    } cases[] = {
        {"default_scale_3", {}, {}, "960x720"},
        {"scale_option", {"SDL12COMPAT_WINDOW_SCALING=1"}, {"--scale", "2"}, "640x480"},
        {"user_scaling_kept", {"SDL12COMPAT_WINDOW_SCALING=1"}, {}, "320x240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {"bash", SOURCE_DIR "/tests/e2e/window_check.sh", "--from", "120"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        RunResult r = runIn(DEMO_RUN_DIR, inX(command),
                            with({"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "LANG=C.UTF-8"}, c.env));
        EXPECT_EQ(r.status, 0) << r.errors;
        // Two presses up from 62; without sound the level still moves, and the title says it is not heard.
        // Three seconds later the title is the name alone again.
        EXPECT_EQ(r.output, std::string("size ") + c.size +
                                "\ntitle ZORVANE \xE2\x80\x94 volume 78/128 (muted)\ntitle ZORVANE\nstatus 0\n")
            << r.errors;
    }
}

} // namespace

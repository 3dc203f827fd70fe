// The player's exact start and its keys, from outside: the pictures it shows are the capture tool's frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../demo/png_read.h"
#include "run_support.h"
#include "test_support.h"

namespace {

// The pixels where a BMP the flip watcher saved and a PNG capture wrote differ (-1: unreadable).
long differingPixels(const std::string& bmp, const std::string& png) {
    RgbImage want;
    SDL_Surface* s = SDL_LoadBMP(bmp.c_str());
    if (!s || !pngReadRgb(png, want) || s->w != want.w || s->h != want.h) {
        if (s) SDL_FreeSurface(s);
        return -1;
    }
    long differ = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
            const Uint8* w = &want.rgb[(size_t(y) * want.w + x) * 3];
            differ += r != w[0] || g != w[1] || b != w[2];
        }
    SDL_FreeSurface(s);
    return differ;
}

// "--at" text for grid frame n: its time rounded up to the microsecond, so capture takes frame n itself.
std::string atFrame(long long n) {
    const long long us = (n * 1000000 + 59) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", us / 1000000, us % 1000000);
    return text;
}

// Capture's frames at the given grid frames, as PNG files named after them in `dir`
// (a frame listed twice is drawn once: capture refuses one file named for two outputs).
void captureFrames(const std::string& dir, std::vector<long long> frames) {
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::vector<std::string> command = {"./capture"};
    for (long long n : frames) {
        command.insert(command.end(), {"--at", atFrame(n), "--png", dir + "/capture_" + std::to_string(n) + ".png"});
    }
    RunResult r = runIn(DEMO_RUN_DIR, command, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.errors;
}

TEST(PlayerKeys, FromShowsFirstTheFrameCaptureDraws) {
    const std::string dir = tempDir();
    const struct Case {
        const char* from;
        long long frame;
    } cases[] = {{"20.5", 1230}, {"47.5", 2850}}; // the fire, the bob trails: both carry every earlier frame
    captureFrames(dir, {1230, 2850});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string shot = dir + "/from_" + c.from + ".bmp";
        RunResult r = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", c.from},
                            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" FLIP_SHIM,
                             "FLIP_SHOT=" + shot, "FLIP_SHOT_AT=1", "FLIP_QUIT_AFTER=1"});
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(differingPixels(shot, dir + "/capture_" + std::to_string(c.frame) + ".png"), 0);
    }
}

// Root mean square of the last second of sound SDL's disk audio driver wrote (s16 stereo
// at 22050 Hz), digital silence left out: the device plays it while a jump draws frames.
double rmsOfLastSecond(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::vector<double> heard;
    for (unsigned char b[2]; in && std::fread(b, 1, 2, in) == 2;)
        if (const int16_t v = static_cast<int16_t>(b[0] | b[1] << 8)) heard.push_back(v);
    if (in) std::fclose(in);
    const size_t n = std::min<size_t>(heard.size(), 2 * 22050);
    double sum = 0;
    for (size_t i = heard.size() - n; i < heard.size(); ++i) sum += heard[i] * heard[i];
    return n ? std::sqrt(sum / n) : 0;
}

TEST(PlayerKeys, TheMusicFollowsTheJumps) {
    if (access(DEMO_RUN_DIR "/quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music in the run folder";
    // The track's first seconds are a soft pad; at 30 s the drums and bass play, clearly louder.
    // Six presses of Right or Left after the second frame move the show, and the music with it, by 30 s;
    // the last of two seconds is heard after the jump.
    const char* kRight6 = "275,275,275,275,275,275";
    const char* kLeft6 = "276,276,276,276,276,276";
    const struct Case {
        const char* name;
        const char* from;
        const char* keys; // null: none
    } cases[] = {{"at_0", "0", nullptr}, {"at_30", "30", nullptr}, {"right_to_30", "0", kRight6}, {"left_to_0", "30", kLeft6}};
    double rms[4];
    for (int k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        const std::string file = tempDir() + "/music_" + c.name + ".raw";
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file,
                                        "LD_PRELOAD=" FLIP_SHIM, "FLIP_QUIT_AFTER=120"};
        if (c.keys) env.insert(env.end(), {std::string("FLIP_KEYS=") + c.keys, "FLIP_KEYS_AFTER=2"});
        RunResult r = runIn(DEMO_RUN_DIR, {"./zorvane", "--from", c.from}, env);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.errors;
        rms[k] = rmsOfLastSecond(file);
        std::remove(file.c_str());
    }
    std::printf("last second's RMS: at 0 s %.0f, at 30 s %.0f, moved to 30 s %.0f, moved to 0 s %.0f\n", rms[0], rms[1],
                rms[2], rms[3]);
    // The mastered opening is lifted towards the groove (about 1.6 times quieter now, not 3): so each jump
    // is judged against the plain start at its landing place, and the two places must stay apart.
    EXPECT_GT(rms[1], 1.3 * rms[0]) << "at 0 s: " << rms[0] << ", at 30 s: " << rms[1];
    EXPECT_NEAR(rms[2], rms[1], 0.15 * rms[1]) << "moved to 30 s: " << rms[2] << ", at 30 s: " << rms[1];
    EXPECT_NEAR(rms[3], rms[0], 0.15 * rms[0]) << "moved to 0 s: " << rms[3] << ", at 0 s: " << rms[0];
}

bool haveX() { return onPath("xvfb-run") && onPath("xwininfo") && onPath("xprop") && onPath("xdotool"); }

TEST(PlayerKeys, SpaceArrowsHomeAndStepsInAWindowLandOnCapturesFrames) {
    if (!haveX()) GTEST_SKIP() << "xvfb-run, xwininfo, xprop or xdotool is not installed";
    const std::string dir = tempDir();
    const struct Key {
        const char* name;
        long long frame; // where it lands
    } keys[] = {{"Home", 0},      {"Right", 300},  {"Right", 600}, {"Right", 900}, {"Right", 1200},
                {"period", 1201}, {"comma", 1200}, {"comma", 1199}, {"Right", 1499}, {"Left", 1199}};
    std::string keyList;
    std::vector<long long> frames;
    for (const Key& k : keys) {
        keyList += std::string(keyList.empty() ? "" : " ") + k.name;
        frames.push_back(k.frame);
    }
    captureFrames(dir, frames);
    RunResult r = runIn(DEMO_RUN_DIR,
                        {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "bash",
                         SOURCE_DIR "/tests/e2e/keys_check.sh", "--from", "47.5", "--scale", "1"},
                        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "LANG=C.UTF-8", "LD_PRELOAD=" FLIP_SHIM,
                         "FLIP_LOG=" + dir + "/flips.txt", "FLIP_LATEST=" + dir + "/latest.bmp", "KEYS=" + keyList,
                         "SHOTS=" + dir});
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string landings;
    for (const Key& k : keys) landings += std::string(k.name) + " landed\n";
    // Paused in the bob scene a moment after 47.5 s; the last landing is 19.98 s.
    const std::string& out = r.output;
    EXPECT_NE(out.find("title ZORVANE \xE2\x80\x94 4"), std::string::npos) << out;
    EXPECT_NE(out.find(" s, paused\nheld\n" + landings + "title ZORVANE \xE2\x80\x94 19.9 s, paused\nplaying\nstatus 0\n"),
              std::string::npos)
        << out << r.errors;
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        SCOPED_TRACE(std::string(keys[i].name) + " #" + std::to_string(i));
        EXPECT_EQ(differingPixels(dir + "/shot_" + std::to_string(i) + ".bmp",
                                  dir + "/capture_" + std::to_string(keys[i].frame) + ".png"),
                  0);
    }
}

} // namespace

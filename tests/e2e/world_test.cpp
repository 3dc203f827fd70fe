// The world failing around the desktop program: no sound, no display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_support.h"
#include "test_support.h"

namespace {

// Twenty times faster, from 120 s: the end of the show comes about a second after start-up.
const std::vector<std::string> kFastEnd = {"faketime", "-f", "+0 x20", "./zorvane", "--from", "120"};
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string lastLine(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

TEST(World, ASoundSystemThatCannotStartStopsNothing) {
    ASSERT_TRUE(onPath("faketime"));
    const std::string png = tempDir() + "/nosound.png";
    const struct Case {
        const char* name;
        std::vector<std::string> command;
        const char* errorsStart; // nullptr: nothing on standard error
        std::string writes;      // a file it must have written
    } cases[] = {
        {"capture_never_starts_audio", {"./capture", "--at", "1", "--png", png}, "", png},
        {"mute_never_starts_audio", plus(kFastEnd, {"--mute"}), nullptr, ""},
        {"plays_on_silently", kFastEnd, "no sound: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(png.c_str());
        RunResult r = finishWithin(
            startIn(DEMO_RUN_DIR, c.command, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=nosuchdriver"}), 60);
        EXPECT_EQ(r.status, 0) << r.errors;
        if (!c.errorsStart) {
            EXPECT_EQ(r.errors, "");
        } else if (*c.errorsStart) {
            EXPECT_EQ(r.errors.rfind(c.errorsStart, 0), 0u) << r.errors;
            EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
        }
        EXPECT_TRUE(c.writes.empty() || access(c.writes.c_str(), F_OK) == 0) << "nothing written";
    }
}

TEST(World, NoDisplayIsStatusTwoAtOnceUnlessAStandInWasAskedFor) {
    const struct Case {
        const char* name;
        std::vector<std::string> env;
        int status;
    } cases[] = {
        {"display_unset", {}, 2},
        {"display_empty", {"DISPLAY="}, 2},
        {"display_nobody_serves", {"DISPLAY=:975"}, 2},
        {"offscreen_asked_for", {"SDL_VIDEODRIVER=offscreen"}, 0},
        {"dummy_asked_for", {"SDL_VIDEODRIVER=dummy"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An invisible show would run to its end, a second later at this speed.
        RunResult r = finishWithin(startIn(DEMO_RUN_DIR, plus(kFastEnd, {"--mute"}),
                                           plus({"SDL_AUDIODRIVER=dummy"}, c.env), kNoDisplay),
                                   10);
        EXPECT_FALSE(r.timedOut) << "played to nobody";
        EXPECT_EQ(r.status, c.status) << r.errors;
        if (c.status == 2) {
            // Libraries tried on the way may speak first (Wayland's client without XDG_RUNTIME_DIR).
            EXPECT_EQ(lastLine(r.errors), "Couldn't set video mode: no display") << r.errors;
            EXPECT_LT(r.seconds, 5) << "not at once";
        }
    }
}

} // namespace

// The world failing around the desktop program: no sound, no display, a display lost while playing, stop signals.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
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

// --- a display lost while playing ------------------------------------------------

// An X server of its own on a free display number; killed with the test.
struct OwnXServer {
    pid_t pid = -1;
    int display = -1;

    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 3); // the server writes its display number there once it listens
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Up to the newline, which may come in a write of its own: a reader gone before it kills the server.
        std::string text;
        pollfd ready = {fds[0], POLLIN, 0};
        char c = 0;
        while (pid > 0 && c != '\n' && poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1) text += c;
        if (c == '\n') display = std::atoi(text.c_str());
        close(fds[0]);
    }
    ~OwnXServer() { stop(SIGKILL); }
    void stop(int sig) {
        if (pid <= 0) return;
        kill(pid, sig);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::string name() const { return ":" + std::to_string(display); }
};

size_t linesIn(const std::string& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Waits until the watcher's log holds `flips` flips; false after `limit` seconds.
bool flipped(const std::string& log, size_t flips, double limit) {
    const double start = monotonicSeconds();
    while (linesIn(log) < flips)
        if (monotonicSeconds() - start > limit) return false;
        else usleep(20000);
    return true;
}

TEST(World, ALostDisplayEndsTheDemoWithinTwoSeconds) {
    if (!onPath("Xvfb") || !onPath("xwininfo") || !onPath("xkill")) GTEST_SKIP() << "Xvfb, xwininfo or xkill is missing";
    enum class Loss { ServerKilled, ServerTerminated, ClientKilled };
    const struct Case {
        const char* name;
        Loss loss;
    } cases[] = {
        {"server_killed", Loss::ServerKilled},
        {"server_terminated", Loss::ServerTerminated},
        {"client_killed_by_the_server", Loss::ClientKilled}, // XKillClient, as xkill does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnXServer x;
        ASSERT_GE(x.display, 0) << "Xvfb did not start";
        const std::string log = tempDir() + "/lost_" + c.name + ".txt";
        std::remove(log.c_str());
        const Child demo = startIn(DEMO_RUN_DIR, {"./zorvane", "--mute", "--scale", "1"},
                                   {"DISPLAY=" + x.name(), "LD_PRELOAD=" FLIP_SHIM, "FLIP_LOG=" + log},
                                   {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
        ASSERT_TRUE(flipped(log, 30, 30)) << finishWithin(demo, 0).errors;
        switch (c.loss) {
        case Loss::ServerKilled: x.stop(SIGKILL); break;
        case Loss::ServerTerminated: x.stop(SIGTERM); break;
        case Loss::ClientKilled: {
            const std::string command = "w=$(xwininfo -display " + x.name() +
                                        " -root -tree | awk '/\"ZORVANE\"/ {print $1; exit}') && [ -n \"$w\" ] && "
                                        "xkill -display " + x.name() + " -id \"$w\" >/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0);
            break;
        }
        }
        const double lostAt = monotonicSeconds();
        RunResult r = finishWithin(demo, lostAt - demo.startedAt + 5);
        EXPECT_FALSE(r.timedOut) << "still running 5 s after the display went away";
        EXPECT_LT(monotonicSeconds() - lostAt, 2.0);
        EXPECT_EQ(r.status, 4) << r.errors;
        EXPECT_EQ(lastLine(r.errors), "Lost the display: X connection to " + x.name() + " broken") << r.errors;
    }
}

// --- stop signals -------------------------------------------------------------------

TEST(World, SigtermAndSigintAlwaysEndIt) {
    const struct Case {
        const char* name;
        bool hung;       // the frame never ends, as in a hung display driver
        int sig;
        int times;       // a second signal, a moment after the first
        double within;   // seconds from the first signal
        int status;      // -1: ended by the signal itself
    } cases[] = {
        {"sigterm_ends_the_show_as_leaving_does", false, SIGTERM, 1, 2.0, 0},
        {"sigterm_while_hung", true, SIGTERM, 1, 3.0, -1},
        {"sigint_while_hung", true, SIGINT, 1, 3.0, -1},
        {"sigint_twice_while_hung", true, SIGINT, 2, 1.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = tempDir() + "/stop_" + c.name + ".txt";
        std::remove(log.c_str());
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" FLIP_SHIM,
                                        "FLIP_LOG=" + log};
        if (c.hung) env.push_back("FLIP_HANG_AFTER=30");
        const Child demo = startIn(DEMO_RUN_DIR, {"./zorvane", "--mute"}, env);
        ASSERT_TRUE(flipped(log, 30, 30)) << finishWithin(demo, 0).errors;
        usleep(200000);
        const double signalledAt = monotonicSeconds();
        for (int k = 0; k < c.times; ++k) {
            if (k) usleep(100000);
            kill(demo.pid, c.sig);
        }
        RunResult r = finishWithin(demo, signalledAt - demo.startedAt + 6);
        EXPECT_FALSE(r.timedOut) << "the signal did not end it";
        EXPECT_LT(monotonicSeconds() - signalledAt, c.within);
        EXPECT_EQ(r.status, c.status) << r.errors;
        if (c.status < 0) {
            EXPECT_EQ(r.signal, c.sig) << r.errors;
        }
    }
}

} // namespace

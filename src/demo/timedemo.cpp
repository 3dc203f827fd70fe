// --timedemo: the show's frames on the fixed 1/60 s step, each timed, nothing waiting; then timedemo.txt.
#include "timedemo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "gfx.h"
#include "platform.h"
#include "player.h"
#include "show_control.h"

namespace {

Uint32 gridMs = 0; // global: the clock seam is a plain function
Uint32 gridClock() { return gridMs; }

} // namespace

TimedemoFile openTimedemoFile() {
    TimedemoFile f;
    const std::string folder = programFolder();
    if (folder.empty()) {
        f.error = std::string("--timedemo: the system does not say where the program is, so ") + kTimedemoFile +
                  " has no place";
        return f;
    }
    f.path = folder + (folder == "/" ? "" : "/") + kTimedemoFile;
    f.file = std::fopen(f.path.c_str(), "wb"); // "\n" endings on every system, as the format says
    if (!f.file) f.error = "cannot write " + f.path + ": " + std::strerror(errno);
    return f;
}

int runTimedemo(const PlayerOptions& opt, TimedemoFile& out) {
    const long long first = showFrameAt(opt.fromMs);
    const long long end = opt.toMs ? (static_cast<long long>(opt.toMs) * kShowFps + 999) / 1000 : -1; // n/60 s < to
    gfxSetClockSource(gridClock);
    if (first > 0) { // the frames before it drawn unseen, as the player's --from does
        demoResetShow();
        for (long long n = 0; n < first; ++n) {
            gridMs = showFrameMs(n);
            demoDrawFrame();
        }
    }
    kMixerMusic.moveTo(showFrameMs(first) / 1000.0, false); // the music where the first timed frame is

    TimedemoLog log;
    long long n = first;
    long long last = platformMicroseconds();
    while (end < 0 || n < end) {
        gridMs = showFrameMs(n++);
        demoFrame(false); // events, drawing, flip; no yield
        const long long now = platformMicroseconds();
        log.add(demo.tick, now - last);
        last = now;
        if (demo.quit) break; // the show's end, or the user left: what was timed is still written
    }
    gfxSetClockSource(nullptr);

    const std::string text = log.report(playerVersion(), first, n);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    // A full disk shows itself only when the buffer goes out: every step is checked.
    const bool written = std::fputs(text.c_str(), out.file) >= 0 && std::fflush(out.file) == 0;
    const int why = errno;
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!written || !closed) {
        std::fprintf(stderr, "zorvane: cannot write %s: %s\n", out.path.c_str(), std::strerror(written ? errno : why));
        return kStatusTimedemoWrite;
    }
    return 0;
}

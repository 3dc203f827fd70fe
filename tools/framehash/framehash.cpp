// framehash: prints a hash of the demo's 16-bit screen at chosen times, or for every frame, at a virtual clock.
//
//   framehash [--fps N] [--every] [--at SECONDS]...
//
// Frames run from virtual time 0 as in the capture tool (frame n is drawn
// with the clock at floor(n * 1000 / fps) ms). Each line is
//   <frame> <ms> <hash>
// where the hash is 64-bit FNV-1a over the visible pixels, row by row, each
// pixel as its two bytes in little-endian order (so the pitch's padding and
// the host's byte order do not matter). It runs in the run folder, headless
// and without a sound device; builds for other platforms print the same
// lines, so their outputs compare with diff.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo.h"
#include "gfx.h"
#include "platform.h"
#include "screen_hash.h"

static Uint32 virtualMs = 0;
static Uint32 virtualClock() { return virtualMs; }

static const char kUsage[] = "usage: framehash [--fps N] [--every] [--at SECONDS]...\n";

static bool parseNumber(const char* text, double lo, double hi, double& out) {
    if (!text || !*text || !(text[0] >= '0' && text[0] <= '9')) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    return errno == 0 && *end == '\0' && out >= lo && out <= hi;
}

int main(int argc, char** argv) {
    platformStartOutput(); // plain \n: its lines are compared with other platforms' byte for byte
    int fps = 60;
    bool every = false;
    std::vector<long long> atUs; // ascending
    for (int i = 1; i < argc; ++i) {
        double v = 0;
        if (!std::strcmp(argv[i], "--every")) {
            every = true;
        } else if (!std::strcmp(argv[i], "--fps") && parseNumber(i + 1 < argc ? argv[i + 1] : nullptr, 1, 1000, v) &&
                   v == static_cast<int>(v)) {
            fps = static_cast<int>(v);
            ++i;
        } else if (!std::strcmp(argv[i], "--at") && parseNumber(i + 1 < argc ? argv[i + 1] : nullptr, 0, 1000, v)) {
            atUs.push_back(static_cast<long long>(v * 1e6 + 0.5));
            ++i;
        } else {
            std::fprintf(stderr, "framehash: bad argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    for (size_t i = 1; i < atUs.size(); ++i)
        if (atUs[i] < atUs[i - 1]) {
            std::fprintf(stderr, "framehash: give the --at times in ascending order\n");
            return 2;
        }
    platformSetEnv("SDL_VIDEODRIVER", "dummy", false);
    platformSetEnv("SDL_AUDIODRIVER", "dummy", false);
    gfxSetClockSource(virtualClock);
    demoStartup(false);

    size_t next = 0;
    for (long long n = 0;; ++n) {
        virtualMs = static_cast<Uint32>(n * 1000 / fps);
        demoFrame(false);
        const bool last = demo.quit != 0;
        bool print = every;
        // The frame at T is this one if the next frame would come after T.
        while (next < atUs.size() && (last || (n + 1) * 1000000LL > atUs[next] * fps)) {
            print = true;
            ++next;
        }
        if (print) std::printf("%lld %u %016" PRIx64 "\n", n, static_cast<unsigned>(virtualMs), screenHash(demo.screen));
        if (last || (!every && next == atUs.size())) break;
    }
    demoShutdown();
    return 0;
}

// Fuzz set-up: SDL's dummy video with the demo's screen, and inputs handed over as files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"
#include "gfx.h"

namespace {
Uint32 fixedClock() { return 1234; } // not a multiple of 1000: the bob trails draw
} // namespace

void fuzzSetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) < 0) std::abort();
    if (!SDL_GetVideoSurface() && !SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE)) std::abort();
    gfxSetClockSource(fixedClock); // the same input always runs the same way
}

const char* fuzzFile(const uint8_t* data, size_t size) {
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("fuzz-input", 0);
        if (fd < 0) std::abort();
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    if (ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    return path;
}

// framecost: the demo's start-up, then N frames of one effect or of one scene's drawing (no flip).
//
//   framecost NAME FRAMES
//
// NAME is fire, plasma (all four quarters), bobs, or scene-fire, scene-bobs,
// scene-plasma, scene-logo, scene-credits (the black fill and the timeline
// at a busy moment of that scene). The work of one frame is the difference
// between runs with FRAMES and with 0 frames: start-up is the same in both.
// scripts/arm_count.sh counts the instructions of both runs under qemu-arm.
// Runs in the run folder, headless, at a virtual clock of 60 frames a second.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "gfx.h"
#include "platform.h"

namespace {

Uint32 virtualMs = 0;
Uint32 virtualClock() { return virtualMs; }

struct Workload {
    const char* name;
    Uint32 startMs; // the clock of the first frame
    void (*frame)();
};

void fireFrame() { fire.step(); }

void plasmaFrame() {
    for (int q = 0; q < 4; ++q) plasma.draw(demo.screen, q % 2 * 160, q / 2 * 120);
}

void bobsFrame() { bobs.draw(); }

// demoFrame without the events and the flip (the end test only sets a flag).
void sceneFrame() { demoDrawFrame(); }

// Each scene at a moment when all it shows is on screen: the fire with the
// opening scroller, both bobs with their line, two plasma quarters and their
// lines, the logo over the long scroller, the credits roll under the logo.
constexpr Workload kWorkloads[] = {
    {"fire", 20500, fireFrame},          {"plasma", 72300, plasmaFrame},
    {"bobs", 50250, bobsFrame},          {"scene-fire", 20500, sceneFrame},
    {"scene-bobs", 50250, sceneFrame},   {"scene-plasma", 76000, sceneFrame},
    {"scene-logo", 100700, sceneFrame},  {"scene-credits", 125400, sceneFrame},
};

} // namespace

int main(int argc, char** argv) {
    platformStartOutput();
    const Workload* work = nullptr;
    for (const Workload& w : kWorkloads)
        if (argc == 3 && !std::strcmp(argv[1], w.name)) work = &w;
    char* end = nullptr;
    const long frames = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
    if (!work || !end || *end || frames < 0 || frames > 100000) {
        std::fprintf(stderr, "usage: framecost NAME FRAMES\nNAME: ");
        for (const Workload& w : kWorkloads) std::fprintf(stderr, "%s ", w.name);
        std::fprintf(stderr, "\nFRAMES: 0..100000\n");
        return 2;
    }
    platformSetEnv("SDL_VIDEODRIVER", "dummy", false);
    platformSetEnv("SDL_AUDIODRIVER", "dummy", false);
    gfxSetClockSource(virtualClock);
    demoStartup(false);
    for (long n = 0; n < frames; ++n) {
        virtualMs = work->startMs + static_cast<Uint32>(n * 1000 / 60);
        work->frame();
    }
    demoShutdown();
    return 0;
}

// framecost: the demo's start-up, then N frames of one effect, of one scene's drawing and flip, or of the music alone.
//
//   framecost NAME FRAMES
//
// NAME is fire, plasma (all four quarters), bobs: the effect's drawing;
// scene-fire, scene-bobs, scene-plasma, scene-logo, scene-credits: the black
// fill, the timeline and the flip at a busy moment of that scene; music:
// 1/60 s of the music decoded and mixed per frame from the show's start, and
// music-fire ... music-credits the same from that scene's moment. The work of
// one frame is the difference between runs with FRAMES and with 0 frames:
// start-up is the same in both. scripts/arm_count.sh counts the
// instructions of both runs under qemu-arm.
//
// Runs in the run folder at a virtual clock of 60 frames a second. The
// effects run headless; the scenes flip and the music plays through the
// drivers SDL_VIDEODRIVER and SDL_AUDIODRIVER name, or else SDL's first
// choice: the handheld's own screen and sound device in its build.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "gfx.h"
#include "platform.h"

// SDL_mixer's music player, the function its device callback runs for the
// music: the library has no public way to mix without the device pulling,
// and counting needs exactly 1/60 s of sound a frame, not the device's pace.
// Exported by SDL_mixer 1.2's static and shared builds alike.
extern "C" void music_mixer(void* udata, Uint8* stream, int len);

namespace {

Uint32 virtualMs = 0;
Uint32 virtualClock() { return virtualMs; }

enum class Kind { Effect, Scene, Music };

struct Workload {
    const char* name;
    Uint32 startMs; // the clock of the first frame
    void (*frame)();
    Kind kind;
};

void fireFrame() { fire.step(); }

void plasmaFrame() {
    for (int q = 0; q < 4; ++q) plasma.draw(demo.screen, q % 2 * 160, q / 2 * 120);
}

void bobsFrame() { bobs.draw(); }

// demoFrame without the events: what the frame draws, and its flip.
void sceneFrame() {
    demoDrawFrame();
    SDL_Flip(demo.screen);
}

// The device's blocks of 1024 samples (the handheld's driver asks no more),
// one whenever the frames have played a block's worth: 22050 / 60 = 367.5
// samples a frame, so 600 frames mix 10 s of sound give or take one block.
constexpr int kRate = 22050, kBlockSamples = 1024, kBytesPerSample = 4; // stereo, 16 bits
long long samplesOwed = 0; // x2, to keep the half sample
Uint8 block[kBlockSamples * kBytesPerSample];

void musicFrame() {
    samplesOwed += 2 * kRate / 60;
    while (samplesOwed >= 2 * kBlockSamples) {
        samplesOwed -= 2 * kBlockSamples;
        std::memset(block, 0, sizeof block); // SDL hands the callback silence to mix into
        music_mixer(nullptr, block, sizeof block);
    }
}

// Each scene at a moment when all it shows is on screen: the fire with the
// opening scroller, both bobs with their line, two plasma quarters and their
// lines, the logo over the long scroller, the credits roll under the logo.
// The music from the same moments, and from the show's start.
constexpr Workload kWorkloads[] = {
    {"fire", 20500, fireFrame, Kind::Effect},           {"plasma", 72300, plasmaFrame, Kind::Effect},
    {"bobs", 50250, bobsFrame, Kind::Effect},           {"scene-fire", 20500, sceneFrame, Kind::Scene},
    {"scene-bobs", 50250, sceneFrame, Kind::Scene},     {"scene-plasma", 76000, sceneFrame, Kind::Scene},
    {"scene-logo", 100700, sceneFrame, Kind::Scene},    {"scene-credits", 125400, sceneFrame, Kind::Scene},
    {"music", 0, musicFrame, Kind::Music},              {"music-fire", 20500, musicFrame, Kind::Music},
    {"music-bobs", 50250, musicFrame, Kind::Music},     {"music-plasma", 76000, musicFrame, Kind::Music},
    {"music-logo", 100700, musicFrame, Kind::Music},    {"music-credits", 125400, musicFrame, Kind::Music},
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
    if (work->kind != Kind::Scene) platformSetEnv("SDL_VIDEODRIVER", "dummy", false);
    if (work->kind == Kind::Effect) platformSetEnv("SDL_AUDIODRIVER", "dummy", false);
    gfxSetClockSource(virtualClock);
    demoStartup(work->kind == Kind::Music);
    if (work->kind == Kind::Music) {
        if (!demo.music) {
            std::fprintf(stderr, "framecost: no music to count (no sound device, or no quick5.ogg)\n");
            return 1;
        }
        SDL_PauseAudio(1); // the device's own pulls would mix more than the frames ask: silence only
        Mix_SetMusicPosition(work->startMs / 1000.0);
    }
    for (long n = 0; n < frames; ++n) {
        virtualMs = work->startMs + static_cast<Uint32>(n * 1000 / 60);
        work->frame();
    }
    demoShutdown();
    return 0;
}

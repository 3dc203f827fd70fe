// cycles_file: reads the timed handheld's cycles.txt and sums it up by scene.
//
// The file: a first line "# memory SETTING", then one line a flip,
//   MS BUSY DRAW FLIP MUSIC SOUND EVENTS IDLE
// MS is the flip's time on the handheld's clock since the program started
// (milliseconds, three decimals); the rest are cycles of the ARM920T at 200 MHz,
// BUSY being the sum of the five parts after it, spent since the flip before.
#ifndef CYCLES_FILE_H
#define CYCLES_FILE_H

#include <cstdint>
#include <string>
#include <vector>

constexpr double kCyclesPerFrame = 200e6 / 60; // 3.33 M: a 200 MHz ARM920T at 60 frames a second
constexpr double kFrameMs = 1000.0 / 60;

struct FlipCycles {
    double ms;
    uint64_t busy, draw, flip, music, sound, events, idle;
};

struct CyclesFile {
    std::string memory; // the setting's name
    std::vector<FlipCycles> flips;
};

// False with a message naming the line and what was wrong in *error.
bool readCyclesFile(const char* path, CyclesFile* out, std::string* error);

// The scene that shows at a moment of the show, by the timeline's tables:
// "start" (the black tick 0), fire, bobs, plasma, logo, credits, or "end".
const char* sceneAt(double showMs);

// Frames of the show that no flip showed between two flips dt apart: a flip
// one 1/60 s after the last drops none.
int droppedBetween(double dtMs);

struct SceneFigures {
    std::string name;
    int frames = 0;
    uint64_t median = 0, worst = 0;
    double worstAtMs = 0; // the show's time of the worst frame
    int over = 0;         // frames with BUSY over 3.33 M cycles
    int dropped = 0;
    int shown = -1;       // pictures the panel showed in the scene; -1: not known
};

// The moment of the show flip i shows. cycles.txt holds the flips of the
// show's loop; the first shows about the moment fromMs (its --from, or 0:
// the show's clock starts with the program), and the later ones are placed
// from it by the handheld's clock.
double showMsOf(const CyclesFile& file, size_t i, double fromMs);

// Each scene in the order the show reaches them, then "all".
std::vector<SceneFigures> sceneFigures(const CyclesFile& file, double fromMs);

// The harness's frames.txt: when each picture came on the panel, "N MS HASH
// KIND", MS whole milliseconds since the program started, as cycles.txt's.
// False with a message naming the line and what was wrong in *error.
bool readShownFile(const char* path, std::vector<double>* ms, std::string* error);

// Counts each picture shown into the scene of the last flip at or before it
// (none before the first flip: the start-up's); sets every scene's `shown`.
void countShown(const CyclesFile& file, const std::vector<double>& shownMs, double fromMs,
                std::vector<SceneFigures>* scenes);

#endif

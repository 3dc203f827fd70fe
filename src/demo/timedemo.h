// timedemo: the owner's measurement. Every frame timed on the show's fixed 1/60 s step, and the file that says how long they took.
//
// `zorvane --timedemo` draws each frame of the show (or of --from to --to) at
// the show's clock n/60 s, as fast as the machine goes, and times each one
// by the program's own microsecond clock from the end of one flip to the end
// of the next: events, drawing, the flip, and the 1/60 s of music the frame
// stands for, decoded and mixed by SDL_mixer as the device's callback would
// (367 or 368 samples at 22050 Hz). The device itself is fed silence: it
// pulls at its own pace, so left to it a fast machine's frames would each
// carry less music than the show's, a slow one's more. The file it writes, timedemo.txt in
// the program's folder, is plain text meant to be sent back and compared by a
// script, one record a line, fields split by single spaces, '\n' endings:
//
//   zorvane-timedemo 1                   the format and its version
//   version 1.0.0                        the program's version
//   range 20.000 22.000                  show seconds of the first timed frame and after the last
//   scene fire 120 1432 2210             a scene: frames, median and worst frame in microseconds
//   show 120 1845123 65.04               all the timed frames, their microseconds, frames a second
//
// Scenes come in show order, only those with timed frames: black (the first
// half second), fire, bobs, plasma, logo, credits (from 120 s to the end).
// The median is the middle frame of the sorted times, the lower of the two
// middles when the count is even: always a time that a frame took.
#ifndef TIMEDEMO_H
#define TIMEDEMO_H

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

extern const char kTimedemoFile[]; // "timedemo.txt"

// The scene a tick of the show belongs to, by the timeline's windows.
const char* timedemoSceneOf(Sint32 tick);

class TimedemoLog {
public:
    void add(Sint32 tick, long long microseconds); // one frame, in show order
    long long frames() const;
    // The file's text; firstFrame and endFrame (one past the last timed) on the 60 Hz grid.
    std::string report(const char* version, long long firstFrame, long long endFrame) const;

private:
    struct Scene {
        const char* name;
        std::vector<long long> times;
    };
    std::vector<Scene> scenes_;
};

// The file, opened (and emptied) before the show starts, so that a folder
// that cannot take it is said at once rather than after the whole show.
struct TimedemoFile {
    std::string path;
    std::FILE* file = nullptr;
    std::string error; // one line, when file is null
};
TimedemoFile openTimedemoFile();

struct PlayerOptions;
// After demoStartup: times the frames, prints the report and writes it to
// the file, which it closes. 0, or kStatusTimedemoWrite (said on stderr)
// when the file could not take the text.
int runTimedemo(const PlayerOptions& opt, TimedemoFile& out);

#endif

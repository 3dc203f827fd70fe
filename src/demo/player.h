// player: the desktop layer around the demo. Command line, asset folder, the 60-frame pace, the version.
//
// Everything here is the desktop program's own business; the frame function
// below it neither knows nor cares how often it is called or where the files
// came from. main() parses the options (nothing is started on a bad one),
// enters the asset folder, starts the demo and then calls the frame function
// and FramePace::waitForNextFrame() in turn. The capture tool uses the asset
// search and the version too.
#ifndef PLAYER_H
#define PLAYER_H

#include <SDL.h>

#include <string>
#include <vector>

// The version of the whole project, as the build was configured.
const char* playerVersion();

// --- options (options.cpp) ---------------------------------------------------
constexpr int kStatusUsage = 64; // a bad option or value; 1..3 belong to start-up

struct PlayerOptions {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    bool mute = false;     // no audio device at all, as on a machine without sound
    bool loop = false;     // the show starts again from 0 s at its end
    bool uncapped = false; // the literal loop: as many frames as the machine draws
    int scale = 3;         // window scale, nearest neighbour
    bool scaleGiven = false;
    Uint32 fromMs = 0;     // where the show's clock starts
    bool timedemo = false; // every frame timed on the 1/60 s grid, nothing waits
    Uint32 toMs = 0;       // --timedemo's end: frames before it are timed; 0: to the show's end
    std::string dataDir;   // empty: search the usual folders
};

constexpr int kMaxScale = 10;
constexpr Uint32 kShowMs = 141000; // --from must start before the end
constexpr int kStatusTimedemoWrite = 5; // timedemo.txt could not be written

// True for digits with at most one decimal point and nothing else (no sign,
// blank, exponent, hex, inf or nan); `fraction` false allows digits only.
// The demo and the capture tool read every number by this rule.
bool isPlainDecimal(const char* text, bool fraction);

extern const char kPlayerUsage[]; // "Usage: ..." and the hint to --help, two lines
extern const char kPlayerHelp[];  // what each option does
// GNU style: --name, --name=value, --name value; the last of a repeated option
// wins. False with a one-line reason (no program name, no newline) in `error`.
bool parsePlayerOptions(int argc, char** argv, PlayerOptions& out, std::string& error);

// --- asset folder (assets.cpp) -----------------------------------------------
// The file whose presence marks a folder as holding the assets: the first one start-up loads.
extern const char kAssetMarker[];

struct AssetFolder {
    std::string path;
    const char* why; // how it came into the list, for the error message
};
// Where to look, in order: DIR alone when dataDir is given (an explicit choice
// is not second-guessed); otherwise the current folder, the executable's
// folder and ../share/zorvane beside it. Duplicates are left out.
std::vector<AssetFolder> assetFolders(const std::string& dataDir);
// Changes into the first folder that holds kAssetMarker (any entry but a folder).
// False, with one line naming the file and every folder tried in `error`.
bool enterAssetFolder(const std::string& dataDir, std::string& error);
// The running program's folder ("/" for a program at the root), or empty when the system does not say.
std::string programFolder();
// A relative path made absolute against the current folder, so that it still
// means the same file after enterAssetFolder.
std::string absolutePath(const std::string& path);

// --- pace (pace.cpp) ---------------------------------------------------------
constexpr int kFramesPerSecond = 60; // the handheld's display rate and the capture's default
constexpr Uint32 kYieldMs = 1;       // the loop's yield: the least wait after any frame

// Frame n after the first is started, and so shown, no earlier than n/60 s
// after the first was shown, on the clock seam (gfxTicks); where the caller
// says when each frame starts (frameStarts), n/60 s after the first was
// started, so that the first two are shown a period apart however long the
// first took to draw, as every two later ones are. A frame that ends
// less than a period after the next one was due keeps that grid (the next
// frame follows after the yield alone); one that ends a period or more late
// starts the count afresh: nothing more is caught up, so a slow machine waits
// only the yield. Never more than 61 frames are shown in any second.
class FramePace {
public:
    using Sleep = void (*)(Uint32 ms);
    explicit FramePace(Sleep sleep) : sleep_(sleep) {}
    // Call as each frame begins, before it is drawn (optional).
    void frameStarts();
    // Call right after each frame is shown. Sleeps and returns the wait in ms.
    Uint32 waitForNextFrame();
    void restart(); // the clock jumped (the show starts again)

private:
    static constexpr Uint32 kRecent = kFramesPerSecond + 1;
    Sleep sleep_;
    bool started_ = false;
    Uint32 anchorMs_ = 0;         // when the frame counted as 0 was shown
    Uint32 shown_ = 0;            // frames shown since then, 0..59
    Uint32 recent_[kRecent] = {}; // when the last 61 frames were shown, a ring
    Uint32 recentNext_ = 0;       // the ring's oldest entry once it is full
    Uint32 recentCount_ = 0;
    bool startKnown_ = false;     // frameStarts was called for the frame now ending
    Uint32 startMs_ = 0;          // when it was
};

#endif

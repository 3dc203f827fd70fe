// The capture tool's command line: times and files of the pictures, the video, frame rate and scale.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "capture.h"

const char kCaptureUsageLine[] =
    "usage: capture [--fps N] [--scale K] [--at SECONDS --png FILE]... [--sheet FILE] [--video FILE]\n";
const char kCaptureHelp[] =
    "  --at SECONDS --png FILE  the frame shown at that virtual time, as PNG (repeatable)\n"
    "  --sheet FILE             one frame every 5 s (2.5 s to 137.5 s) on one PNG\n"
    "  --video FILE             the whole demo with its music (H.264 + AAC through ffmpeg)\n"
    "  --fps N                  frames per second of the virtual clock (1-1000, default 60)\n"
    "  --scale K                nearest-neighbour scale (1-16; default 3 for video, 1 for PNG)\n"
    "Run it in the run folder, where the demo's assets are.\n";

constexpr double kMaxSeconds = 100000; // far past the end; keeps the microseconds in range

static bool parseInt(const char* text, int lo, int hi, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

static bool parseSeconds(const char* text, long long& us) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno || end == text || *end || !(v >= 0) || v > kMaxSeconds) return false;
    us = std::llround(v * 1e6);
    return true;
}

bool parseCaptureOptions(int argc, char** argv, CaptureOptions& out, std::string& error) {
    out = CaptureOptions{};
    long long pendingAt = -1; // a --at still waiting for its --png
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        }
        const bool takesValue = arg == "--at" || arg == "--png" || arg == "--video" ||
                                arg == "--sheet" || arg == "--fps" || arg == "--scale";
        if (!takesValue) {
            error = "unknown argument '" + arg + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (arg != "--png" && pendingAt >= 0) {
            error = "--at " + std::string(argv[i - 2]) + " must be followed by --png FILE";
            return false;
        }
        if (arg == "--at") {
            if (!parseSeconds(value, pendingAt)) {
                error = "--at wants seconds from 0 to 100000, not '" + std::string(value) + "'";
                return false;
            }
        } else if (arg == "--png") {
            if (pendingAt < 0) {
                error = "--png " + std::string(value) + " needs a --at SECONDS before it";
                return false;
            }
            out.shots.push_back({pendingAt, value, -1});
            pendingAt = -1;
        } else if (arg == "--video") {
            out.videoFile = value;
        } else if (arg == "--sheet") {
            out.sheetFile = value;
        } else if (arg == "--fps") {
            if (!parseInt(value, 1, 1000, out.fps)) {
                error = "--fps wants a whole number from 1 to 1000, not '" + std::string(value) + "'";
                return false;
            }
        } else if (!parseInt(value, 1, 16, out.scale)) {
            error = "--scale wants a whole number from 1 to 16, not '" + std::string(value) + "'";
            return false;
        }
    }
    if (pendingAt >= 0) {
        error = "the last --at has no --png FILE";
        return false;
    }
    if (out.shots.empty() && out.videoFile.empty() && out.sheetFile.empty()) {
        error = "nothing to capture: give --at/--png, --sheet or --video";
        return false;
    }
    if (!out.sheetFile.empty())
        for (int k = 0; k < kSheetTiles; ++k)
            out.shots.push_back({(kSheetFirstMs + k * kSheetEveryMs) * 1000LL, "", k});
    std::stable_sort(out.shots.begin(), out.shots.end(),
                     [](const Shot& a, const Shot& b) { return a.atUs < b.atUs; });
    if (out.scale == 0) out.scale = out.videoFile.empty() ? 1 : 3;
    return true;
}

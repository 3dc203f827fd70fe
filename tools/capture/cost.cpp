// What a lossless video will cost, said before it is made: FFV1's size and time grow with the scale.
#include <cstdio>

#include "capture.h"

namespace {

// The whole show at 60 fps as .mkv (FFV1 + FLAC), per frame, at scale 1 and 4
// (capture --video show.mkv --scale K on a 2-core x86-64: 233 MB in 23 s of
// processor time, 433 MB in 185 s). Both grow about as a fixed part plus the
// pixel count, so other scales are read off that line.
constexpr double kKilobytes1 = 27.6, kKilobytes4 = 51.1; // per frame
constexpr double kCpuMs1 = 2.7, kCpuMs4 = 21.8;          // processor time per frame, ffmpeg's included

double atScale(double one, double four, int scale) { return one + (four - one) * (scale * scale - 1) / 15.0; }

// "about 433 MB and 3 min", "about 2.5 MB and 0.4 s": two figures that matter at any size.
std::string amount(double megabytes, double seconds) {
    char size[32], time[32], text[80];
    std::snprintf(size, sizeof size, megabytes < 10 ? "%.1f MB" : "%.0f MB", megabytes);
    if (seconds >= 120) std::snprintf(time, sizeof time, "%.0f min", seconds / 60);
    else std::snprintf(time, sizeof time, seconds < 10 ? "%.1f s" : "%.0f s", seconds);
    std::snprintf(text, sizeof text, "about %s and %s", size, time);
    return text;
}

} // namespace

std::string losslessCostNote(int scale, long long frames, int fps) {
    if (scale <= 1 || frames <= 0) return "";
    const auto cost = [&](int k) {
        return amount(atScale(kKilobytes1, kKilobytes4, k) * double(frames) / 1000,
                      atScale(kCpuMs1, kCpuMs4, k) * double(frames) / 1000);
    };
    char text[400];
    std::snprintf(text, sizeof text,
                  "a lossless video at scale %d (%dx%d) of %.2f s costs %s of processor time; "
                  "--scale 1 keeps every pixel as drawn (320x240) in %s",
                  scale, 320 * scale, 240 * scale, double(frames) / fps, cost(scale).c_str(), cost(1).c_str());
    return text;
}

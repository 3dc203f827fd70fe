// The timedemo's scenes and its file: frames, median and worst per scene, frames a second for the whole.
#include "timedemo.h"

#include <algorithm>
#include <cstdio>

#include "timeline.h"

const char kTimedemoFile[] = "timedemo.txt";

const char* timedemoSceneOf(Sint32 tick) {
    if (kFireScene.contains(tick)) return "fire";
    if (kBobScene.contains(tick)) return "bobs";
    if (kPlasmaScene.contains(tick)) return "plasma";
    if (kLogoScene.contains(tick)) return "logo";
    if (tick >= kCreditsReset.first) return "credits"; // the black frames that set the roll up are its own
    return "black";
}

void TimedemoLog::add(Sint32 tick, long long microseconds) {
    const char* name = timedemoSceneOf(tick);
    if (scenes_.empty() || scenes_.back().name != name) scenes_.push_back({name, {}}); // scenes never come back
    scenes_.back().times.push_back(microseconds);
}

long long TimedemoLog::frames() const {
    long long n = 0;
    for (const Scene& s : scenes_) n += static_cast<long long>(s.times.size());
    return n;
}

namespace {

// ms on the grid as "20.000": integers only, so no locale changes the point.
std::string gridSeconds(long long frame) {
    const long long ms = frame * 1000 / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
    return text;
}

} // namespace

std::string TimedemoLog::report(const char* version, long long firstFrame, long long endFrame) const {
    std::string out = std::string("zorvane-timedemo 1\nversion ") + version + "\n";
    out += "range " + gridSeconds(firstFrame) + " " + gridSeconds(endFrame) + "\n";
    char line[128];
    long long total = 0;
    for (const Scene& s : scenes_) {
        std::vector<long long> sorted = s.times;
        std::sort(sorted.begin(), sorted.end());
        for (long long t : sorted) total += t;
        // %lld, not %zu: the handheld's C library does not know the z.
        std::snprintf(line, sizeof line, "scene %s %lld %lld %lld\n", s.name, static_cast<long long>(sorted.size()),
                      sorted[(sorted.size() - 1) / 2], sorted.back());
        out += line;
    }
    const long long n = frames();
    const long long hundredths = total > 0 ? (n * 100000000LL + total / 2) / total : 0; // frames a second x100
    std::snprintf(line, sizeof line, "show %lld %lld %lld.%02lld\n", n, total, hundredths / 100, hundredths % 100);
    return out + line;
}

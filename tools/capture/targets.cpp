// Each output at a place of its own: one file named twice, or a frame of --frames named again, is found before drawing.
#include <cstdio>
#include <map>

#include "capture.h"

std::string frameName(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "frame_%06lld.png", n);
    return text;
}

// The number of a --frames file name (frame_NNNNNN.png), or -1.
static long long frameNumberOf(const std::string& name) {
    long long n = -1;
    int length = 0;
    if (std::sscanf(name.c_str(), "frame_%6lld.png%n", &n, &length) != 1 || size_t(length) != name.size()) return -1;
    return name == frameName(n) ? n : -1; // frame_00090.png is not frame 90's file
}

bool namedOnce(const std::vector<Named>& named, std::string& error) {
    std::map<std::string, const Named*> seen;
    for (const Named& n : named) {
        const auto [at, added] = seen.emplace(n.key, &n);
        if (added) continue;
        const Named& first = *at->second;
        error = "cannot write " + n.target + " for " + n.option + ": it is named twice, also for " + first.option +
                (first.target == n.target ? "" : " as " + first.target);
        return false;
    }
    return true;
}

bool framesFree(const std::string& dir, long long first, long long last, const std::vector<Named>& named,
                std::string& error) {
    const std::string folderKey = safeFileKey(dir + "/");
    for (const Named& n : named) {
        if (n.key.compare(0, folderKey.size(), folderKey) != 0) continue;
        const long long frame = frameNumberOf(n.key.substr(folderKey.size()));
        if (frame >= first && frame <= last) {
            error = "cannot write " + n.target + " for " + n.option + ": it is named twice, also for --frames";
            return false;
        }
    }
    std::string key;
    for (long long frame = first; frame <= last; ++frame)
        if (!safeFileCheck(dir + "/" + frameName(frame), key, error)) return false;
    return true;
}

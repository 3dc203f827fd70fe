// Each output at a place of its own: one file named twice, or a frame of --frames named again, is found before drawing.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    // Only names already there can be something else than a file: one pass over the folder.
    DIR* d = opendir(dir.c_str());
    if (!d) {
        error = "cannot read the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    std::vector<long long> present;
    while (dirent* e = readdir(d)) {
        const long long frame = frameNumberOf(e->d_name);
        if (frame >= first && frame <= last) present.push_back(frame);
    }
    closedir(d);
    std::sort(present.begin(), present.end()); // the first frame it meets is the one named
    std::string key;
    for (long long frame : present)
        if (!safeFileCheck(dir + "/" + frameName(frame), key, error)) return false;
    return true;
}

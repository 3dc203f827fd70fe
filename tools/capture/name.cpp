// The capture tool's name as it was started, for its usage and every message.
#include <cstring>
#include <string>

#include "capture.h"

namespace {
std::string gName = "zorvane-capture"; // global: set once by main, before any message
}

void setCaptureName(const char* argv0) {
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const char* base = slash ? slash + 1 : argv0;
    gName = base && *base ? base : "zorvane-capture";
}

const char* captureName() { return gName.c_str(); }

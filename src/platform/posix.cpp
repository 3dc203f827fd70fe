// The platform seam on POSIX systems: desktop Linux, the handheld and the browser.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "platform.h"

int platformOpenForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

void platformReadsBlock(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

std::string platformExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool platformIsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool platformSetEnv(const char* name, const char* value, bool overwrite) {
    return setenv(name, value, overwrite ? 1 : 0) == 0;
}

long long platformMicroseconds() {
#if defined(__linux__) || defined(__EMSCRIPTEN__) // the handheld's cross build is neither: no clock_gettime there
    timespec t;
    if (clock_gettime(CLOCK_MONOTONIC, &t) == 0) return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
#endif
    timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec * 1000000LL + tv.tv_usec;
}

std::string platformMakeTempDir(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

long platformPeakMemoryKb() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void platformStartOutput() {}

// X11 drops a UTF-8 title that the locale cannot hold.
const char* platformTitleDash() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? "\xE2\x80\x94" : "-"; }

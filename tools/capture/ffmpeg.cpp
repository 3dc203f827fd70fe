// ffmpeg as a child process: started from an argument vector with posix_spawn, so no shell and no quoting.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "capture.h"

extern char** environ;

const char kNoFfmpeg[] = "ffmpeg is not on PATH: install it (Debian: apt-get install ffmpeg) to write video or sound";

bool ffmpegOnPath() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        if (access((dir + "/ffmpeg").c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

bool ffmpegStart(Ffmpeg& ff, const std::vector<std::string>& args, bool frames, std::string& error) {
    int fds[2] = {-1, -1};
    if (frames ? pipe2(fds, O_CLOEXEC) != 0 : (fds[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
        error = std::string("cannot make ffmpeg's input: ") + std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO); // dup2 clears close-on-exec
    // The child gets the default SIGPIPE back (we ignore it to see write errors).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawnp(&ff.pid, "ffmpeg", &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        if (fds[1] >= 0) close(fds[1]);
        ff.pid = -1;
        error = rc == ENOENT ? kNoFfmpeg : std::string("cannot start ffmpeg: ") + std::strerror(rc);
        return false;
    }
    ff.input = fds[1];
    return true;
}

bool ffmpegWrite(Ffmpeg& ff, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(ff.input, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ffmpegFinish(Ffmpeg& ff, std::string& error) {
    if (ff.input >= 0) close(ff.input);
    ff.input = -1;
    if (ff.pid < 0) return true;
    int status = 0;
    pid_t r;
    while ((r = waitpid(ff.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ff.pid = -1;
    if (r < 0) {
        error = std::string("lost ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) ? "ffmpeg failed (status " + std::to_string(WEXITSTATUS(status)) + "); its messages are above"
                              : "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

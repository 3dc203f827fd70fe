// ffmpeg as a child process: started from an argument vector, so no shell and no quoting, and tied to our life.
#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "capture.h"

// Runs ffmpeg as a child that reads raw frames from a pipe or finds its standard input empty.
// ffmpegStart locates the program, forks, and waits on a second pipe until exec has succeeded or
// sent back its errno, so a missing or broken program is reported at once. The caller then feeds
// ffmpegWrite and ends with ffmpegFinish, where ffmpeg's own failures come to light. The Ffmpeg
// struct carries the state between these calls, with -1 for no process or no pipe.
extern char** environ;

const char kNoFfmpeg[] = "ffmpeg is not on PATH: install it (Debian: apt-get install ffmpeg) to write video or sound";

// The ffmpeg that PATH names, or empty.
static std::string ffmpegPath() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry, as in "/usr/bin::/bin", stands for the current folder.
        if (dir.empty()) dir = ".";
        const std::string program = dir + "/ffmpeg";
        if (access(program.c_str(), X_OK) == 0) return program;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

bool ffmpegOnPath() { return !ffmpegPath().empty(); }

// In the child, between fork and exec: only async-signal-safe calls. A
// SIGKILLed capture cannot stop ffmpeg itself, so the kernel does it
// (PR_SET_PDEATHSIG); the parent may have died before the prctl, hence getppid.
[[noreturn]] static void becomeFfmpeg(const char* program, char* const* argv, int input, int report, pid_t parent) {
#ifdef __linux__
    const bool tied = prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
#else
    const bool tied = true;
#endif
    if (getppid() != parent) _exit(127);
    signal(SIGPIPE, SIG_DFL); // we ignore it to see write errors; ffmpeg wants its default
    // dup2 gives a copy without close-on-exec. If the input already is descriptor 0, dup2 would
    // change nothing and exec would close it, so the flag is cleared instead.
    if (tied && (input == STDIN_FILENO ? fcntl(input, F_SETFD, 0) == 0 : dup2(input, STDIN_FILENO) == STDIN_FILENO))
        execve(program, argv, environ);
    const int error = errno;
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

bool ffmpegStart(Ffmpeg& ff, const std::vector<std::string>& args, bool frames, std::string& error) {
    const std::string program = ffmpegPath();
    if (program.empty()) {
        error = kNoFfmpeg;
        return false;
    }
    int fds[2] = {-1, -1};
    // Close-on-exec matters for the write end: were ffmpeg to inherit it, it would never see the
    // end of its own input. With /dev/null, fds[1] stays -1 and so does ff.input.
    if (frames ? pipe2(fds, O_CLOEXEC) != 0 : (fds[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
        error = std::string("cannot make ffmpeg's input: ") + std::strerror(errno);
        return false;
    }
    int report[2] = {-1, -1}; // exec's errno when it fails; closed by a successful exec
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    // The pointers borrow from args, and the vector is built before the fork because the child may
    // not allocate.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) becomeFfmpeg(program.c_str(), argv.data(), fds[0], report[1], parent);
    const int forkError = errno;
    close(fds[0]);
    // Our copy must go before the read below, or a successful exec would never show as end of
    // file: n is 0 then, and above 0 when an errno came through.
    close(report[1]);
    int execError = 0;
    ssize_t n = -1;
    if (pid > 0)
        while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
        }
    close(report[0]);
    if (pid < 0 || n > 0) {
        // A child whose exec failed has exited but still has to be reaped.
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        if (fds[1] >= 0) close(fds[1]);
        ff.pid = -1;
        error = std::string("cannot start ffmpeg: ") + std::strerror(pid < 0 ? forkError : execError);
        return false;
    }
    ff.pid = pid;
    ff.input = fds[1];
    return true;
}

bool ffmpegWrite(Ffmpeg& ff, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe may take only part of the data, so the loop goes on from where the last write
        // stopped.
        const ssize_t n = write(ff.input, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ffmpegFinish(Ffmpeg& ff, std::string& error) {
    // Closing comes before the wait: ffmpeg finishes the file only at end of input, so the other
    // order would hang.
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

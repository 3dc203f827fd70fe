// Child processes for the end-to-end tests: fork, exec, wait (or give up), and the output through files.
#include "run_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "test_support.h"

// Runs a program in a forked child whose standard output and error go to numbered files, then
// polls for its end and gathers exit status, signal, duration and both texts. The Child returned
// by startIn carries the pid, file names and start time to finishWithin, which reaps the process
// before reading its files. runIn joins the two with an infinite limit, so its time check never
// fires.
static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double monotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

Child startIn(const std::string& folder, const std::vector<std::string>& command,
              const std::vector<std::string>& env, const std::vector<std::string>& unset) {
    static int started = 0; // each child its own files: several may run at once
    const std::string n = std::to_string(started++);
    Child child;
    child.errFile = tempDir() + "/stderr" + n + ".txt";
    child.outFile = tempDir() + "/stdout" + n + ".txt";
    child.startedAt = monotonicSeconds();
    child.pid = fork();
    if (child.pid == 0) {
        const int fd = open(child.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open(child.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit status 126 marks a failed setup and 127 a failed exec; _exit keeps the copied test
        // runner from running its own exit handlers.
        if (fd < 0 || dup2(fd, 2) < 0 || out < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0) _exit(126);
        std::signal(SIGINT, SIG_DFL); // as from a shell: whatever the test runner ignores
        std::signal(SIGTERM, SIG_DFL);
        // Removal comes first, so a variable named in both lists ends up set to the value from
        // env.
        for (const std::string& name : unset) unsetenv(name.c_str());
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A relative program such as ./zorvane resolves in folder, since chdir has already
        // happened.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// The limit counts from startedAt, not from this call, so a caller that has already waited adds
// that time; with 0, a child still running is killed at the first poll.
RunResult finishWithin(const Child& child, double limitSeconds) {
    RunResult result;
    if (child.pid < 0) return result;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) break;
        if (done < 0 && errno != EINTR) return result;
        if (monotonicSeconds() - child.startedAt > limitSeconds) {
            result.timedOut = true;
            kill(child.pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends and leaves no zombie.
            waitpid(child.pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    result.seconds = monotonicSeconds() - child.startedAt;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    // After a timeout the signal stays 0, because the kill came from here.
    if (WIFSIGNALED(status) && !result.timedOut) result.signal = WTERMSIG(status);
    result.errors = readFile(child.errFile);
    result.output = readFile(child.outFile);
    return result;
}

RunResult runIn(const std::string& folder, const std::vector<std::string>& command,
                const std::vector<std::string>& env) {
    return finishWithin(startIn(folder, command, env), std::numeric_limits<double>::infinity());
}

std::string copyOfRunFolder(const std::string& name) {
    const std::string target = tempDir() + "/" + name;
    // The old copy goes first: cp -r into an existing folder would nest the new one inside it.
    const std::string command = "rm -rf '" + target + "' && cp -r '" DEMO_RUN_DIR "' '" + target + "'";
    return std::system(command.c_str()) == 0 ? target : std::string();
}

bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

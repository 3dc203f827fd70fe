// Running the demo's executable as a child process, with its environment, folder and output.
#ifndef RUN_SUPPORT_H
#define RUN_SUPPORT_H

#include <sys/types.h>

#include <string>
#include <vector>

struct RunResult {
    int status = -1;       // exit status, or -1 when the process did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    bool timedOut = false; // still running at the limit: killed by the test
    double seconds = 0;    // from the start to its end (or to the limit)
    std::string errors;    // what it wrote to standard error
    std::string output;    // what it wrote to standard output
};

// A child started by startIn, writing its output to files of its own.
struct Child {
    pid_t pid = -1;
    std::string errFile, outFile;
    double startedAt = 0; // monotonic seconds
};

// Starts `command` (argv[0] is looked up on PATH) in `folder` with `env`
// ("NAME=value") added to the test's own environment and the variables named
// in `unset` removed from it.
Child startIn(const std::string& folder, const std::vector<std::string>& command,
              const std::vector<std::string>& env, const std::vector<std::string>& unset = {});
// Waits at most `limitSeconds` for the child; one still running then is killed
// (SIGKILL) and reported as timed out.
RunResult finishWithin(const Child& child, double limitSeconds);
double monotonicSeconds();

// startIn, then waits for the end however long it takes.
RunResult runIn(const std::string& folder, const std::vector<std::string>& command,
                const std::vector<std::string>& env);

// A fresh copy of the run folder that a test may change.
std::string copyOfRunFolder(const std::string& name);

bool onPath(const char* program);

#endif

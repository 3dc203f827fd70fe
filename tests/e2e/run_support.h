// Running the demo's executable as a child process, with its environment, folder and output.
#ifndef RUN_SUPPORT_H
#define RUN_SUPPORT_H

#include <string>
#include <vector>

struct RunResult {
    int status = -1;     // exit status, or -1 when the process did not exit normally
    std::string errors;  // what it wrote to standard error
    std::string output;  // what it wrote to standard output
};

// Runs `command` (argv[0] is looked up on PATH) in `folder` with `env`
// ("NAME=value") added to the test's own environment.
RunResult runIn(const std::string& folder, const std::vector<std::string>& command,
                const std::vector<std::string>& env);

// A fresh copy of the run folder that a test may change.
std::string copyOfRunFolder(const std::string& name);

bool onPath(const char* program);

#endif

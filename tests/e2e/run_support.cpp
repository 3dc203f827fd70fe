// Child processes for the end-to-end tests: fork, exec, wait, and stderr through a file.
#include "run_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_support.h"

static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult runIn(const std::string& folder, const std::vector<std::string>& command,
                const std::vector<std::string>& env) {
    const std::string errFile = tempDir() + "/stderr.txt";
    const std::string outFile = tempDir() + "/stdout.txt";
    RunResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0 || out < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.errors = readFile(errFile);
    result.output = readFile(outFile);
    return result;
}

std::string copyOfRunFolder(const std::string& name) {
    const std::string target = tempDir() + "/" + name;
    const std::string command = "rm -rf '" + target + "' && cp -r '" DEMO_RUN_DIR "' '" + target + "'";
    return std::system(command.c_str()) == 0 ? target : std::string();
}

bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Files written safely: checked before any work, made under a temporary name beside the target, renamed when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture.h"

static std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why the folder cannot take new files, or empty.
static std::string folderProblem(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return "folder " + folder + " does not exist";
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "folder " + folder + " cannot be written: " + std::strerror(errno);
    return "";
}

bool safeFileReserve(SafeFile& f, const std::string& target, std::string& error) {
    f = SafeFile{};
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    std::string problem = folderProblem(folder);
    if (problem.empty() && (name.empty() || isFolder(target))) problem = "it is a folder";
    if (problem.empty()) {
        // Hidden, unique and in the same folder, so that the rename is atomic.
        static int made = 0;
        const std::string temp =
            folder + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(made++) + ".part";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) problem = std::strerror(errno);
        else {
            close(fd);
            f.target = target;
            f.temp = temp;
            return true;
        }
    }
    error = "cannot write " + target + ": " + problem;
    return false;
}

bool safeFileCommit(SafeFile& f, std::string& error) {
    if (f.temp.empty()) return true;
    if (std::rename(f.temp.c_str(), f.target.c_str()) != 0) {
        error = "cannot rename " + f.temp + " to " + f.target + ": " + std::strerror(errno);
        safeFileAbandon(f);
        return false;
    }
    f.temp.clear();
    return true;
}

void safeFileAbandon(SafeFile& f) {
    if (!f.temp.empty()) std::remove(f.temp.c_str());
    f.temp.clear();
}

bool framesDirReady(const std::string& dir, std::string& error) {
    if (!isFolder(dir)) {
        std::string trimmed = dir;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        const std::string problem = folderProblem(folderOf(trimmed));
        if (!problem.empty() || mkdir(dir.c_str(), 0755) != 0) {
            error = "cannot make the folder " + dir + ": " + (problem.empty() ? std::strerror(errno) : problem);
            return false;
        }
    }
    const std::string problem = folderProblem(dir);
    if (!problem.empty()) {
        error = "cannot write frames into " + dir + ": " + problem;
        return false;
    }
    return true;
}

long long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string sizeText(long long bytes) {
    char text[32];
    if (bytes < 1000000) std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    else if (bytes < 1000000000) std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    else std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
    return text;
}

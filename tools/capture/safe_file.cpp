// Files written safely: checked before any work, made under a temporary name beside the target, renamed when complete.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "capture.h"

constexpr int kMaxLinks = 40;         // as the kernel follows them
constexpr long kDefaultNameMax = 255; // when the file system does not say
// The longest tail a temporary name gets: ".<pid>-<count>.part" with both at their widest.
constexpr size_t kTailRoom = sizeof(".4294967295-4294967295.part") - 1;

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

static const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISREG(mode)) return "a regular file";
    return "something other than a file";
}

// A link that another user put in a shared sticky folder (/tmp) is not
// followed, as the kernel's protected_symlinks does for open().
static bool untrustedLink(const std::string& link, const struct stat& st) {
    struct stat folder;
    return stat(folderOf(link).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
           st.st_uid != geteuid() && st.st_uid != folder.st_uid;
}

// Follows the target's symbolic links to where the file is to be written: a
// regular file or a new name. Anything else is a reason in `problem`.
static bool resolveTarget(const std::string& target, std::string& path, std::string& problem) {
    path = target;
    std::string linkText; // as the last link reads
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            const int error = errno;
            // The kernel resolves some links itself: /dev/stdout to "pipe:[…]".
            if (error == ENOENT && path != target && stat(target.c_str(), &st) == 0) {
                problem = "it is a symbolic link to " + std::string(kindOf(st.st_mode)) + " (" + linkText + ")" +
                          (S_ISREG(st.st_mode) ? " that has no name to replace" : ", not a regular file");
                return false;
            }
            if (error == ENOENT) return true; // a new name
            problem = std::strerror(error);
            return false;
        }
        if (S_ISREG(st.st_mode)) return true;
        const std::string via = path == target ? "" : "a symbolic link to ";
        if (!S_ISLNK(st.st_mode)) {
            problem = "it is " + via + kindOf(st.st_mode) + (via.empty() ? "" : " (" + path + ")") + ", not a regular file";
            return false;
        }
        if (hops == kMaxLinks) {
            problem = std::strerror(ELOOP);
            return false;
        }
        if (untrustedLink(path, st)) {
            problem = "it is a symbolic link in a shared folder owned by another user";
            return false;
        }
        char to[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "it is an empty symbolic link";
            return false;
        }
        linkText.assign(to, size_t(n));
        path = linkText[0] == '/' ? linkText : folderOf(path) + "/" + linkText;
    }
}

// The same for every spelling of one place: the folder's device and inode, then the name.
std::string safeFileKey(const std::string& path) {
    struct stat st;
    if (stat(folderOf(path).c_str(), &st) != 0) return path;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + nameOf(path);
}

// The name's part of its temporary names: cut to leave room for the hidden
// prefix and the tail within the folder's name limit, never inside a UTF-8 character.
static std::string tempBase(const std::string& folder, const std::string& name) {
    long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = kDefaultNameMax;
    const size_t room = size_t(limit) > kTailRoom + 1 ? size_t(limit) - kTailRoom - 1 : 1;
    if (name.size() <= room) return name;
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// The process id in ".<base>.<pid>-<count>.part", or 0 when `entry` is not such a name.
static long partOwner(const std::string& entry, bool (*baseMatches)(const std::string&, const std::string&),
                      const std::string& base) {
    const std::string tail = ".part";
    if (entry.size() < 1 + tail.size() || entry[0] != '.' || entry.compare(entry.size() - tail.size(), tail.size(), tail))
        return 0;
    const std::string inner = entry.substr(1, entry.size() - 1 - tail.size()); // <base>.<pid>-<count>
    const size_t dot = inner.rfind('.');
    if (dot == std::string::npos || !baseMatches(inner.substr(0, dot), base)) return 0;
    long pid = 0;
    size_t i = dot + 1;
    for (; i < inner.size() && inner[i] >= '0' && inner[i] <= '9' && pid < INT_MAX; ++i) pid = pid * 10 + (inner[i] - '0');
    if (i == dot + 1 || i >= inner.size() || inner[i] != '-' || i + 1 == inner.size()) return 0;
    for (size_t k = i + 1; k < inner.size(); ++k)
        if (inner[k] < '0' || inner[k] > '9') return 0;
    return pid;
}

// Removes the part files in `folder` left by capture runs that no longer
// live; a process that exists (even another user's) keeps its file.
static void removeStaleParts(const std::string& folder, bool (*baseMatches)(const std::string&, const std::string&),
                             const std::string& base) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const long pid = partOwner(e->d_name, baseMatches, base);
        if (pid <= 0 || pid == getpid() || pid > INT_MAX) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

static bool sameBase(const std::string& found, const std::string& base) { return found == base; }

static bool frameBase(const std::string& found, const std::string&) {
    unsigned long long n = 0;
    int length = 0;
    return std::sscanf(found.c_str(), "frame_%6llu.png%n", &n, &length) == 1 && size_t(length) == found.size();
}

bool safeFileReserve(SafeFile& f, const std::string& target, std::string& error, bool clearStale) {
    f = SafeFile{};
    std::string problem = folderProblem(folderOf(target));
    std::string path;
    if (problem.empty() && nameOf(target).empty()) problem = "it is a folder, not a regular file";
    if (problem.empty() && resolveTarget(target, path, problem) && path != target) problem = folderProblem(folderOf(path));
    if (problem.empty()) {
        // Hidden, unique and in the same folder as the file, so that the rename is atomic.
        static int made = 0;
        const std::string folder = folderOf(path);
        const std::string base = tempBase(folder, nameOf(path));
        if (clearStale) removeStaleParts(folder, sameBase, base);
        const std::string temp =
            folder + "/." + base + "." + std::to_string(getpid()) + "-" + std::to_string(made++) + ".part";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) problem = std::strerror(errno);
        else {
            close(fd);
            f.target = target;
            f.path = path;
            f.temp = temp;
            f.key = safeFileKey(path);
            return true;
        }
    }
    error = "cannot write " + target + ": " + problem;
    return false;
}

bool safeFileCommit(SafeFile& f, std::string& error) {
    if (f.temp.empty()) return true;
    // Put there while we drew: still never replaced.
    struct stat st;
    if (lstat(f.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "cannot write " + f.target + ": it became " + kindOf(st.st_mode) + " while capture ran; left as it is";
        safeFileAbandon(f);
        return false;
    }
    if (std::rename(f.temp.c_str(), f.path.c_str()) != 0) {
        error = "cannot rename " + f.temp + " to " + f.path + ": " + std::strerror(errno);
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
    removeStaleParts(dir, frameBase, "");
    return true;
}

bool safeFileCheck(const std::string& target, std::string& key, std::string& error) {
    std::string path, problem;
    if (!resolveTarget(target, path, problem)) {
        error = "cannot write " + target + ": " + problem;
        return false;
    }
    key = safeFileKey(path);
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

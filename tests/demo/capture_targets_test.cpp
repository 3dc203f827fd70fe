// The capture tool's targets: only regular files or new names, each named once, long names, a killed run, a full disk.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "capture_run.h"
#include "test_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string folder(const std::string& name) {
    const std::string dir = tempDir() + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Every entry of a folder with its kind, inode and content: what "nothing changed" compares.
std::string snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
            std::ostringstream line;
            line << name << " mode " << std::oct << st.st_mode << std::dec << " inode " << st.st_ino;
            if (S_ISREG(st.st_mode)) {
                std::ifstream in(dir + "/" + name, std::ios::binary);
                const std::string content((std::istreambuf_iterator<char>(in)), {});
                line << " size " << content.size();
                if (content.size() < 40) line << " '" << content << "'";
            } else if (S_ISLNK(st.st_mode)) {
                char to[4096];
                const ssize_t n = readlink((dir + "/" + name).c_str(), to, sizeof to);
                line << " -> " << std::string(to, n > 0 ? size_t(n) : 0);
            }
            lines.push_back(line.str());
        }
        closedir(d);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A listening Unix socket at path; the descriptor stays open for the test's life.
bool makeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof a.sun_path) return false;
    std::copy(path.begin(), path.end(), a.sun_path);
    return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 1) == 0;
}

class CaptureTargets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(haveCapture()) << "build the capture target: it lives beside the demo in the run folder";
    }
};

// Each is refused before anything is drawn, with one line and status 2; the
// node stays what it was (never opened, never replaced). The symlink to
// /dev/null is only looked at: nothing in a test writes to a real device.
TEST_F(CaptureTargets, non_regular_targets_are_refused_untouched) {
    const std::string dir = folder("nodes");
    ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0644), 0);
    ASSERT_TRUE(makeSocket(dir + "/socket.png"));
    const bool device = mknod((dir + "/null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(symlink("/dev/null", (dir + "/devnull.png").c_str()), 0);
    ASSERT_EQ(symlink("fifo.png", (dir + "/to-fifo.png").c_str()), 0);
    ASSERT_EQ(symlink("to-fifo.png", (dir + "/to-link-to-fifo.wav").c_str()), 0);
    ASSERT_EQ(symlink("/dev/stdout", (dir + "/stdout.png").c_str()), 0); // capture's is a pipe to us
    mkdir((dir + "/frames").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir + "/frames/frame_000090.png").c_str(), 0644), 0);
    const std::string before = snapshot(dir);
    struct Case {
        std::string args;
        std::string reason;
        bool skip;
    } cases[] = {
        {"--at 1 --png " + dir + "/fifo.png", "it is a FIFO, not a regular file", false},
        {"--at 1 --png " + dir + "/socket.png", "it is a socket, not a regular file", false},
        {"--at 1 --png " + dir + "/null.png", "it is a character device, not a regular file", !device},
        {"--sheet " + dir + "/devnull.png", "it is a symbolic link to a character device (/dev/null)", false},
        {"--at 1 --png " + dir + "/to-fifo.png", "it is a symbolic link to a FIFO (" + dir + "/fifo.png)", false},
        {"--audio " + dir + "/to-link-to-fifo.wav", "to a FIFO (" + dir + "/fifo.png)", !haveFfmpeg()},
        {"--at 1 --png " + dir + "/stdout.png", "it is a symbolic link to a FIFO (pipe:[", false},
        {"--at 1 --png " + dir + "/ok.png --at 2 --png " + dir + "/fifo.png", "it is a FIFO", false},
        {"--from 1 --to 2 --frames " + dir + "/frames", "frames/frame_000090.png: it is a FIFO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        if (c.skip) continue;
        const Outcome r = run("./capture " + c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("capture: cannot write " + dir + "/"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_EQ(namesIn(dir + "/frames"), (std::vector<std::string>{"frame_000090.png"}));
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// One file for two outputs, however it is spelt, would leave only the last
// one written: refused before drawing, and the file there keeps its content.
TEST_F(CaptureTargets, a_target_named_twice_is_refused) {
    const std::string dir = folder("twice");
    mkdir((dir + "/sub").c_str(), 0755);
    std::ofstream(dir + "/x.png") << "old";
    ASSERT_EQ(symlink("x.png", (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(symlink(".", (dir + "/here").c_str()), 0);
    const std::string before = snapshot(dir);
    struct Case {
        std::string args;
        bool needsFfmpeg;
    } cases[] = {
        {"--audio " + dir + "/x.wav --sheet " + dir + "/x.wav", true},
        {"--at 1 --png " + dir + "/x.png --at 2 --png " + dir + "/x.png", false},
        {"--at 1 --png " + dir + "/x.png --sheet " + dir + "/./x.png", false},
        {"--sheet " + dir + "/sub/../new.png --at 3 --png " + dir + "/new.png", false},
        {"--sheet " + dir + "/here/x.png --at 3 --png " + dir + "/x.png", false},
        {"--sheet " + dir + "/link.png --at 3 --png " + dir + "/x.png", false},
        {"--from 1 --to 2 --frames " + dir + "/sub --at 1.5 --png " + dir + "/sub/frame_000090.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        if (c.needsFfmpeg && !haveFfmpeg()) continue;
        const Outcome r = run("./capture " + c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("capture: cannot write " + dir + "/"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("named twice"), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
        EXPECT_EQ(snapshot(dir), before);
    }
}

// A symlink to a regular file is written through: the link stays, the file it names gets the picture.
TEST_F(CaptureTargets, a_symlink_to_a_file_writes_that_file) {
    const std::string dir = folder("through");
    mkdir((dir + "/real").c_str(), 0755);
    std::ofstream(dir + "/real/f.png") << "old";
    ASSERT_EQ(symlink("real/f.png", (dir + "/f.png").c_str()), 0);
    ASSERT_EQ(symlink("real/new.png", (dir + "/dangling.png").c_str()), 0);
    const Outcome r = run("./capture --at 1 --png " + dir + "/f.png --at 2 --png " + dir + "/dangling.png");
    ASSERT_EQ(r.status, 0) << r.output;
    struct stat st;
    ASSERT_EQ(lstat((dir + "/f.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat((dir + "/dangling.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    for (const char* name : {"/real/f.png", "/real/new.png"}) {
        std::ifstream in(dir + name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(1, 3), "PNG") << name;
    }
    EXPECT_EQ(namesIn(dir + "/real"), (std::vector<std::string>{"f.png", "new.png"}));
}

// In a shared sticky folder such as /tmp, a link that another user put there
// is not followed (as the kernel refuses for open()); one of our own is.
TEST_F(CaptureTargets, a_stranger_s_link_in_a_shared_folder_is_not_followed) {
    const std::string dir = folder("shared");
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
    std::ofstream(dir + "/victim.png") << "precious";
    ASSERT_EQ(symlink("victim.png", (dir + "/theirs.png").c_str()), 0);
    ASSERT_EQ(symlink("victim.png", (dir + "/ours.png").c_str()), 0);
    const uid_t stranger = getuid() == 65534 ? 65533 : 65534;
    if (lchown((dir + "/theirs.png").c_str(), stranger, stranger) != 0)
        GTEST_SKIP() << "cannot give the link to another user here (not root)";
    const std::string before = snapshot(dir);
    const Outcome refused = run("./capture --at 1 --png " + dir + "/theirs.png");
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("it is a symbolic link in a shared folder owned by another user"), std::string::npos)
        << refused.output;
    EXPECT_EQ(snapshot(dir), before);
    const Outcome followed = run("./capture --at 1 --png " + dir + "/ours.png");
    EXPECT_EQ(followed.status, 0) << followed.output;
    EXPECT_NE(snapshot(dir), before);
}

// The hidden temporary name is shortened to fit the folder's name limit, never the target's.
TEST_F(CaptureTargets, names_up_to_the_limit_are_written) {
    const std::string dir = folder("long");
    for (size_t length : {size_t(243), size_t(250), size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".png";
        const Outcome r = run("./capture --at 1 --png " + dir + "/" + name);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(access((dir + "/" + name).c_str(), R_OK), 0);
    }
    EXPECT_EQ(namesIn(dir).size(), 3u) << "no temporary file is left";
    const Outcome tooLong = run("./capture --at 1 --png " + dir + "/" + std::string(252, 'n') + ".png");
    EXPECT_EQ(tooLong.status, 2) << tooLong.output;
    EXPECT_NE(tooLong.output.find("File name too long"), std::string::npos) << tooLong.output;
}

// The process ids whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> kids;
    DIR* d = opendir("/proc");
    if (!d) return kids;
    while (dirent* e = readdir(d)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) kids.push_back(pid);
    }
    closedir(d);
    return kids;
}

// Gone or a zombie waiting for whoever adopted it.
bool ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0 || stat.compare(close + 1, 3, " X ") == 0;
}

template <typename Fn>
bool within(std::chrono::milliseconds limit, Fn done) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// SIGKILL gives capture no chance to clean up: ffmpeg must still end with it,
// and the part file it leaves is removed by the next run for that target. The
// first ffmpeg stands for a slow encoder: it takes no frames and runs for a minute.
TEST_F(CaptureTargets, killed_capture_takes_ffmpeg_along_and_its_part_goes_next_time) {
    if (!haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    const std::string dir = folder("killed");
    const std::string bin = folder("slow-bin");
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nexec sleep 60\n";
    chmod((bin + "/ffmpeg").c_str(), 0755);
    const std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const std::string target = dir + "/show.mkv";
    // Made before the fork: the child calls only what is safe there.
    std::vector<std::string> env = {"PATH=" + path};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0) env.push_back(*e);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string args[] = {"capture", "--scale", "1", "--video", target};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t capture = fork();
    ASSERT_GE(capture, 0);
    if (capture == 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execve("./capture", argv.data(), envp.data());
        _exit(127);
    }
    close(quiet);
    std::vector<pid_t> ffmpeg;
    const bool started = within(std::chrono::seconds(20), [&] {
        ffmpeg = childrenOf(capture);
        return !ffmpeg.empty() && namesIn(dir).size() == 1;
    });
    kill(capture, SIGKILL);
    int status = 0;
    waitpid(capture, &status, 0);
    ASSERT_TRUE(started) << "capture started no ffmpeg";
    ASSERT_EQ(ffmpeg.size(), 1u);
    EXPECT_TRUE(within(std::chrono::seconds(1), [&] { return ended(ffmpeg[0]); })) << "ffmpeg runs on";
    if (!ended(ffmpeg[0])) kill(ffmpeg[0], SIGKILL);
    const std::vector<std::string> left = namesIn(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".show.mkv.", 0), 0u) << left[0];

    const Outcome r = run("./capture --from 1 --to 1.2 --fps 10 --scale 1 --video " + target);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"show.mkv"})) << "the stale part file is gone";
}

// A process id that no longer lives: a child that has ended and been reaped.
pid_t deadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// Only part files of runs that no longer live go: a live run (this test
// process) keeps its own, and other hidden files are not touched.
TEST_F(CaptureTargets, stale_parts_of_dead_runs_go_and_live_ones_stay) {
    const std::string dir = folder("stale");
    mkdir((dir + "/frames").c_str(), 0755);
    const std::string dead = std::to_string(deadPid()), live = std::to_string(getpid());
    for (const std::string& name :
         {"/.f.png." + dead + "-0.part", "/.f.png." + live + "-3.part", std::string("/.f.png.notes"), "/.g.png." + dead + "-0.part",
          "/frames/.frame_000060.png." + dead + "-7.part", "/frames/.frame_000061.png." + live + "-0.part"})
        std::ofstream(dir + name) << "left over";
    const Outcome r = run("./capture --at 1 --png " + dir + "/f.png --from 1 --to 1.01 --frames " + dir + "/frames");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{".f.png." + live + "-3.part", ".f.png.notes",
                                                      ".g.png." + dead + "-0.part", "f.png", "frames"}));
    EXPECT_EQ(namesIn(dir + "/frames"),
              (std::vector<std::string>{".frame_000061.png." + live + "-0.part", "frame_000060.png"}));
}

// A tiny file system of its own, unmounted when the case ends.
struct TinyMount {
    std::string path;
    bool mounted = false;
    TinyMount(const std::string& where, const char* size) : path(where) {
        mkdir(path.c_str(), 0755);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~TinyMount() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    // Writes zeros to a file until the disk is full; then frees `spare` bytes.
    bool fill(size_t spare) const {
        const std::string filler = path + "/filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        static const char zeros[4096] = {};
        off_t size = 0;
        ssize_t n;
        while ((n = write(fd, zeros, sizeof zeros)) > 0) size += n;
        const bool full = n < 0 && errno == ENOSPC;
        const bool cut = ftruncate(fd, size > off_t(spare) ? size - off_t(spare) : 0) == 0;
        close(fd);
        return full && cut;
    }
};

// A write that fails says why: the disk is full, not a stale SDL message.
TEST_F(CaptureTargets, a_full_disk_gives_its_own_cause) {
    TinyMount disk(tempDir() + "/tiny", "64k");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Case {
        const char* name;
        size_t spare; // bytes left free
        std::string args;
    } cases[] = {
        {"no room at all: libpng's own write fails", 0, "--at 1 --png " + disk.path + "/f.png"},
        {"room for all but the final flush of a 10 kB PNG", 8192, "--at 1 --png " + disk.path + "/f.png"},
        {"a large PNG", 16384, "--scale 4 --at 1 --png " + disk.path + "/f.png"},
        {"frames", 8192, "--from 1 --to 2 --fps 10 --frames " + disk.path + "/frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(disk.fill(c.spare));
        const Outcome r = run("./capture " + c.args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("colorkey"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("libpng"), std::string::npos) << r.output;
        std::vector<std::string> left = namesIn(disk.path);
        left.erase(std::remove(left.begin(), left.end(), "frames"), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"filler"})) << "no part file is left";
    }
}

} // namespace

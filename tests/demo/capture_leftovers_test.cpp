// What a killed or failing capture run leaves: ffmpeg ends with it, its part files go next time, a full disk says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "capture_files.h"
#include "capture_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using CaptureLeftovers = CaptureFiles;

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
TEST_F(CaptureLeftovers, killed_capture_takes_ffmpeg_along_and_its_part_goes_next_time) {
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
TEST_F(CaptureLeftovers, stale_parts_of_dead_runs_go_and_live_ones_stay) {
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
TEST_F(CaptureLeftovers, a_full_disk_gives_its_own_cause) {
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

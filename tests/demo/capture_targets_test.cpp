// The capture tool's targets: only regular files or new names, each named once, links followed with care, long names.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "capture_files.h"
#include "capture_run.h"

namespace {

// A listening Unix socket at path; the descriptor stays open for the test's life.
bool makeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof a.sun_path) return false;
    std::copy(path.begin(), path.end(), a.sun_path);
    return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 1) == 0;
}

using CaptureTargets = CaptureFiles;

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

} // namespace

// --timedemo as an owner runs it: the frames of a range timed, the file beside the program, the exit, bad folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_support.h"
#include "test_support.h"

namespace {

const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// A lone copy of the program in a folder of its own, so that its timedemo.txt is the test's alone.
std::string programCopy(const std::string& name) {
    const std::string bin = tempDir() + "/" + name;
    const std::string command = "rm -rf '" + bin + "' && mkdir -p '" + bin + "' && cp '" DEMO_RUN_DIR "/zorvane' '" + bin + "/'";
    return std::system(command.c_str()) == 0 ? bin : std::string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Report {
    std::vector<std::string> lines;
    std::string range;
    std::vector<std::string> sceneOrder;
    std::map<std::string, std::vector<long long>> scenes; // frames, median, worst
    long long frames = -1, microseconds = -1;
    double fps = -1;
};

// Reads the file as a script would, and fails the test on any line out of its format.
Report parse(const std::string& text) {
    Report r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) r.lines.push_back(line);
    EXPECT_GE(r.lines.size(), 5u) << text;
    if (r.lines.size() < 5) return r;
    EXPECT_EQ(r.lines[0], "zorvane-timedemo 1");
    EXPECT_EQ(r.lines[1], "version " DEMO_VERSION);
    EXPECT_EQ(r.lines[2].rfind("range ", 0), 0u);
    r.range = r.lines[2].substr(6);
    for (size_t i = 3; i + 1 < r.lines.size(); ++i) {
        std::istringstream f(r.lines[i]);
        std::string key, name, rest;
        long long frames = -1, median = -1, worst = -1;
        f >> key >> name >> frames >> median >> worst;
        EXPECT_TRUE(key == "scene" && !f.fail() && !(f >> rest)) << r.lines[i];
        EXPECT_TRUE(frames > 0 && median > 0 && median <= worst) << r.lines[i];
        r.sceneOrder.push_back(name);
        r.scenes[name] = {frames, median, worst};
    }
    std::istringstream last(r.lines.back());
    std::string key;
    last >> key >> r.frames >> r.microseconds >> r.fps;
    EXPECT_TRUE(key == "show" && !last.fail()) << r.lines.back();
    EXPECT_EQ(text.back(), '\n');
    return r;
}

TEST(Timedemo, RangeIsTimedFrameByFrameAndWrittenBesideTheProgram) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* range;
        std::vector<std::string> scenes;
        std::vector<long long> frames; // per scene, 60 a second of the range
    } cases[] = {
        // Across the fire's end at 40 s: two scenes of a second each.
        {"fire_into_bobs", {"--from", "39", "--to", "41"}, "39.000 41.000", {"fire", "bobs"}, {60, 60}},
        // The show's own end: its last frame (141 s) is timed, then it ends as the show does.
        {"to_the_end", {"--from", "140.5"}, "140.500 141.016", {"credits"}, {31}},
        // The black first half second, and a range that ends between two frames of the grid.
        {"from_the_start", {"--to", "0.51"}, "0.000 0.516", {"black", "fire"}, {30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bin = programCopy(std::string("timedemo_") + c.name);
        ASSERT_FALSE(bin.empty());
        std::vector<std::string> command = {bin + "/zorvane", "--timedemo"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const RunResult r = runIn(DEMO_RUN_DIR, command, kHeadless);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        const std::string file = readAll(bin + "/timedemo.txt");
        EXPECT_EQ(file, r.output) << "the file and standard output say the same";
        const Report report = parse(file);
        EXPECT_EQ(report.range, c.range);
        EXPECT_EQ(report.sceneOrder, c.scenes);
        long long sum = 0, total = 0;
        for (size_t i = 0; i < c.scenes.size() && i < c.frames.size(); ++i) {
            EXPECT_EQ(report.scenes.count(c.scenes[i]) ? report.scenes.at(c.scenes[i])[0] : -1, c.frames[i]) << c.scenes[i];
            total += c.frames[i];
        }
        for (const auto& s : report.scenes) sum += s.second[0];
        EXPECT_EQ(report.frames, total);
        EXPECT_EQ(sum, total);
        EXPECT_GT(report.microseconds, 0);
        EXPECT_NEAR(report.fps, report.frames * 1e6 / report.microseconds, 0.006);
    }
}

TEST(Timedemo, AFileThatCannotBeWrittenIsSaidAndNeverASuccess) {
    const struct Case {
        const char* name;
        const char* make; // shell, run in the program's folder
        const char* why;
        bool played; // the file opened; only its writing failed, after the show
    } cases[] = {
        {"a_folder_in_its_place", "mkdir timedemo.txt", "Is a directory", false},
        {"a_full_disk", "ln -s /dev/full timedemo.txt", "No space left on device", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bin = programCopy(std::string("timedemo_bad_") + c.name);
        ASSERT_FALSE(bin.empty());
        ASSERT_EQ(std::system(("cd '" + bin + "' && " + c.make).c_str()), 0);
        const RunResult r = runIn(DEMO_RUN_DIR, {bin + "/zorvane", "--timedemo", "--from", "10", "--to", "10.1"}, kHeadless);
        EXPECT_EQ(r.status, 5);
        EXPECT_EQ(r.errors, "zorvane: cannot write " + bin + "/timedemo.txt: " + c.why + "\n");
        EXPECT_EQ(r.output.rfind("zorvane-timedemo 1\n", 0) == 0, c.played) << r.output;
    }
}

} // namespace

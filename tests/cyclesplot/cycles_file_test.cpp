// cycles_file: what a malformed cycles.txt is told, the scenes by show time, and dropped frames.
#include "cycles_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

std::string writeTemp(const std::string& text) {
    char path[] = "/tmp/cycles_file_testXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

TEST(CyclesFile, MalformedFilesNameTheLineAndTheFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* message; // a part of the error
    } cases[] = {
        {"empty", "", "empty"},
        {"no header", "1.000 5 1 1 1 1 1 0\n", ":1: expected \"# memory SETTING\""},
        {"too few fields", "# memory typical\n1.000 5 1 1 1 1\n", ":2: expected MS BUSY"},
        {"trailing junk", "# memory typical\n1.000 5 1 1 1 1 1 0 x\n", ":2: expected MS BUSY"},
        {"negative cycles", "# memory typical\n1.000 5 1 1 1 1 -1 0\n", ":2: expected MS BUSY"},
        {"fraction of a cycle", "# memory typical\n1.000 5 1 1 1 1 1.5 0\n", ":2: expected MS BUSY"},
        {"busy not the sum", "# memory typical\n1.000 6 1 1 1 1 1 0\n", ":2: BUSY is not the sum"},
        {"time goes back", "# memory slow\n2.000 5 1 1 1 1 1 0\n1.000 5 1 1 1 1 1 0\n", ":3: the flip's time goes back"},
        {"overflow", "# memory fast\n1.000 99999999999999999999 1 1 1 1 1 0\n", ":2: expected MS BUSY"},
    };
    for (const Case& c : cases) {
        const std::string path = writeTemp(c.text);
        CyclesFile file;
        std::string error;
        EXPECT_FALSE(readCyclesFile(path.c_str(), &file, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        std::remove(path.c_str());
    }
    CyclesFile file;
    std::string error;
    EXPECT_FALSE(readCyclesFile("/nonexistent/cycles.txt", &file, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(CyclesFile, ReadsTheSettingAndEveryFlip) {
    const std::string path = writeTemp("# memory typical\n16.667 3000000 2000000 100000 800000 50000 50000 333333\n"
                                       "33.333 10 1 2 3 4 0 3333323\n");
    CyclesFile file;
    std::string error;
    ASSERT_TRUE(readCyclesFile(path.c_str(), &file, &error)) << error;
    EXPECT_EQ(file.memory, "typical");
    ASSERT_EQ(file.flips.size(), 2u);
    EXPECT_DOUBLE_EQ(file.flips[0].ms, 16.667);
    EXPECT_EQ(file.flips[0].music, 800000u);
    EXPECT_EQ(file.flips[1].idle, 3333323u);
    std::remove(path.c_str());
}

TEST(CyclesFile, ScenesFollowTheTimelineAtTheirEdges) {
    struct Case {
        double showMs;
        const char* scene;
    } cases[] = {
        {0, "start"},       {499.9, "start"},    {500, "fire"},       {39999, "fire"},  {40000, "bobs"},
        {64999, "bobs"},    {65000, "plasma"},   {80000, "logo"},     {119999, "logo"}, {120000, "credits"},
        {140999, "credits"}, {141000, "end"},
    };
    for (const Case& c : cases) EXPECT_STREQ(sceneAt(c.showMs), c.scene) << c.showMs;
}

TEST(CyclesFile, AFlipLateByAWholeFrameDropsOne) {
    struct Case {
        double dtMs;
        int dropped;
    } cases[] = {{0, 0}, {16.667, 0}, {16, 0}, {17, 0}, {24.9, 0}, {25.1, 1}, {33.333, 1}, {50, 2}, {1000, 59}};
    for (const Case& c : cases) EXPECT_EQ(droppedBetween(c.dtMs), c.dropped) << c.dtMs;
}

TEST(CyclesFile, FiguresByScene) {
    CyclesFile file;
    file.memory = "typical";
    // Three fire frames (one over the line, one after a dropped frame), then two bob frames.
    const double fromMs = 39940; // the fire's last tick ends at 40,000
    file.flips = {{900, 1000000, 1000000, 0, 0, 0, 0, 0},      {916.667, 4000000, 4000000, 0, 0, 0, 0, 0},
                  {950, 2000000, 2000000, 0, 0, 0, 0, 0},      {966.667, 500, 500, 0, 0, 0, 0, 0},
                  {983.333, 700, 700, 0, 0, 0, 0, 0}};
    const auto scenes = sceneFigures(file, fromMs);
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].name, "fire");
    EXPECT_EQ(scenes[0].frames, 3);
    EXPECT_EQ(scenes[0].median, 2000000u);
    EXPECT_EQ(scenes[0].worst, 4000000u);
    EXPECT_EQ(scenes[0].over, 1);
    EXPECT_EQ(scenes[0].dropped, 1);
    EXPECT_EQ(scenes[1].name, "bobs");
    EXPECT_EQ(scenes[1].frames, 2);
    EXPECT_EQ(scenes[1].worst, 700u);
    EXPECT_EQ(scenes[2].name, "all");
    EXPECT_EQ(scenes[2].frames, 5);
    EXPECT_EQ(scenes[2].over, 1);
    EXPECT_EQ(scenes[2].dropped, 1);
    EXPECT_NEAR(scenes[2].worstAtMs, fromMs + 16.667, 1e-6);
}

// Each picture counts in the scene of the last flip before it; those before the
// first flip (the start-up's "Loading" and landing pictures) in none.
TEST(CyclesFile, PicturesShownByTheSceneOfTheFlipBeforeThem) {
    CyclesFile file;
    file.memory = "typical";
    const double fromMs = 39970; // flips at 39,970 and 39,986.7 are the fire's, the rest the bobs'
    file.flips = {{900, 1, 1, 0, 0, 0, 0, 0}, {916.667, 1, 1, 0, 0, 0, 0, 0}, {933.333, 1, 1, 0, 0, 0, 0, 0},
                  {950, 1, 1, 0, 0, 0, 0, 0}};
    const std::string path = writeTemp("0 400 00000000deadbeef vblank\n"  // before the loop
                                       "1 900 00000000deadbeef vblank\n"  // in the first flip's millisecond
                                       "2 925 00000000deadbeef vblank\n"  // after the second: fire
                                       "3 940 00000000deadbeef late\n"    // after the third, at 40,003.3: bobs
                                       "4 1200 00000000deadbeef vblank\n"); // after the last, at the hand-over
    std::vector<double> shownMs;
    std::string error;
    ASSERT_TRUE(readShownFile(path.c_str(), &shownMs, &error)) << error;
    std::remove(path.c_str());
    auto scenes = sceneFigures(file, fromMs);
    countShown(file, shownMs, fromMs, &scenes);
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].name, "fire");
    EXPECT_EQ(scenes[0].shown, 2);
    EXPECT_EQ(scenes[1].name, "bobs");
    EXPECT_EQ(scenes[1].shown, 2);
    EXPECT_EQ(scenes[2].shown, 4);
}

TEST(CyclesFile, MalformedFramesFilesNameTheLine) {
    for (const char* text : {"0 400 deadbeef\n", "0 400 deadbeef sometimes\n", "x 400 deadbeef vblank\n",
                             "0 400 deadbeef vblank extra\n"}) {
        const std::string path = writeTemp(std::string("0 1 ab vblank\n") + text);
        std::vector<double> shownMs;
        std::string error;
        EXPECT_FALSE(readShownFile(path.c_str(), &shownMs, &error)) << text;
        EXPECT_NE(error.find(":2: expected N MS HASH vblank|late"), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

} // namespace

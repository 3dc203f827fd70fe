// Bob paths: sample points of all four kinds, their ranges, and the kinds that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "bob_trails.h"

namespace {

// Checks the 512 points that makePath writes to pathX and pathY: sampled points against fixed
// integers, then the exact extremes of each kind, then that kinds outside 1 to 4 leave an earlier
// path untouched. Each test makes its own Bob and calls makePath before reading any point.
struct Point {
    int x, y;
};

TEST(BobPath, SamplePointsOfEveryKind) {
    struct Case {
        int i;
        Point kind[4];
    } cases[] = {
        {0, {{137, 102}, {76, 71}, {161, 31}, {181, 71}}},
        {1, {{138, 102}, {76, 72}, {161, 31}, {181, 71}}},
        {2, {{140, 102}, {76, 74}, {162, 32}, {182, 72}}},
        {10, {{154, 105}, {79, 88}, {169, 38}, {188, 79}}},
        {64, {{206, 123}, {97, 140}, {210, 60}, {210, 120}}},
        {128, {{137, 131}, {105, 71}, {230, 31}, {181, 140}}},
        {192, {{67, 123}, {97, 1}, {210, 1}, {151, 120}}},
        {256, {{136, 102}, {76, 70}, {161, 30}, {180, 71}}}, // 0.0174532 < pi/180: just short of half a turn
        {320, {{206, 80}, {54, 140}, {111, 60}, {210, 21}}},
        {364, {{170, 72}, {46, 104}, {93, 45}, {195, 3}}},
        {384, {{137, 72}, {46, 71}, {91, 31}, {181, 1}}},
        {395, {{118, 72}, {46, 52}, {91, 23}, {173, 1}}},
        {448, {{67, 80}, {54, 1}, {111, 1}, {151, 21}}},
        {492, {{103, 94}, {68, 37}, {143, 16}, {166, 53}}},
        {511, {{135, 101}, {75, 69}, {160, 30}, {180, 70}}},
    };
    auto bob = std::make_unique<Bob>();
    // One Bob serves all four kinds without a reset, so each call has to overwrite the points of
    // the kind before it.
    for (int kind = 1; kind <= 4; ++kind) {
        bob->makePath(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " point " << c.i);
            // Kinds count from 1 and the table's columns from 0: kind 3 at point 128 reads kind[2]
            // and expects (230, 31).
            EXPECT_EQ(bob->pathX[c.i], c.kind[kind - 1].x);
            EXPECT_EQ(bob->pathY[c.i], c.kind[kind - 1].y);
        }
    }
}

// Equality on both ends means the path must reach its box, not just stay inside. Each maximum lies
// one step nearer to point 0 than the minimum does: kind 1 starts at x 137 and runs from 67 (70
// below) to 206 (69 above), so a change in how points become integers would show here.
TEST(BobPath, EveryKindSpansItsBox) {
    struct Case {
        int kind;
        int xMin, xMax, yMin, yMax;
    } cases[] = {
        {1, 67, 206, 72, 131}, {2, 46, 105, 1, 140}, {3, 91, 230, 1, 60}, {4, 151, 210, 1, 140}};
    auto bob = std::make_unique<Bob>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        bob->makePath(c.kind);
        EXPECT_EQ(*std::min_element(bob->pathX, bob->pathX + 512), c.xMin);
        EXPECT_EQ(*std::max_element(bob->pathX, bob->pathX + 512), c.xMax);
        EXPECT_EQ(*std::min_element(bob->pathY, bob->pathY + 512), c.yMin);
        EXPECT_EQ(*std::max_element(bob->pathY, bob->pathY + 512), c.yMax);
    }
}

TEST(BobPath, OtherKindsChangeNothing) {
    auto bob = std::make_unique<Bob>();
    bob->makePath(2);
    // The snapshot is taken once, before the loop, and the path is not rebuilt between kinds, so a
    // change made by 0 would still show under 5 and -1.
    const auto kept = std::make_unique<Bob>(*bob);
    for (int kind : {0, 5, -1}) {
        SCOPED_TRACE(kind);
        bob->makePath(kind);
        EXPECT_TRUE(std::equal(bob->pathX, bob->pathX + 512, kept->pathX));
        EXPECT_TRUE(std::equal(bob->pathY, bob->pathY + 512, kept->pathY));
    }
}

} // namespace

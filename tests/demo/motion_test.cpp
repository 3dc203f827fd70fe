// Tests of the text motions and the logo's drop, bounce and settle, frame by frame at virtual times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_frames.h"

namespace {

// What one frame left behind.
struct After {
    Uint32 ms;
    Sint32 tick, logoY, logoMotion, logoBounce, scrollPos;
};

// Frames of the logo scene at a steady period (times truncated to whole
// milliseconds, so 1000/60 runs at 16 or 17 ms), starting at tick 160 with
// the step stamp left by the opening scroller.
std::vector<After> runLogoScene(double periodMs) {
    demo.stepStamp = 79 * 500; // the opening scroller's last frames
    std::vector<After> frames;
    for (int n = 0;; ++n) {
        const Uint32 ms = 80000 + static_cast<Uint32>(n * periodMs);
        if (ms >= 120000) break;
        frameAt(ms);
        frames.push_back({ms, demo.tick, demo.logoY, demo.logoMotion, demo.logoBounce, demo.scrollPos});
    }
    return frames;
}

// The rows the logo passes through after tick 160, one due step apart: the
// first fall by 5 to the floor at 80 exactly, the rise by 3 to 29, the final
// fall by 8 to 53, which is clamped to 50.
std::vector<Sint32> expectedCourse(Sint32 from) {
    std::vector<Sint32> rows;
    for (Sint32 y = from + 5; y <= 80; y += 5) rows.push_back(y);
    for (Sint32 y = 77; y >= 29; y -= 3) rows.push_back(y);
    for (Sint32 y : {37, 45, 50}) rows.push_back(y);
    return rows;
}

using MotionFrames = DemoFrames;

TEST_F(MotionFrames, logo_course_at_any_frame_rate) {
    struct Case {
        const char* name;
        double periodMs;
    } cases[] = {
        {"1 ms frames", 1},          {"20 ms frames: a step every 60 ms", 20},
        {"60 frames a second", 1000.0 / 60}, {"exactly the step", 55},
        {"just under the step", 54}, {"slow frames: one step each", 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        const std::vector<After> frames = runLogoScene(c.periodMs);

        // Tick 160 holds the logo at the top, at most one step below it.
        size_t i = 0;
        for (; frames[i].tick == 160; ++i) {
            EXPECT_TRUE(frames[i].logoY == -260 || frames[i].logoY == -255) << frames[i].logoY;
            EXPECT_EQ(frames[i].scrollPos, 320);
        }
        const Sint32 held = frames[i - 1].logoY;

        // Afterwards every change is one step of the course, in order.
        std::vector<Sint32> course;
        Sint32 last = held;
        size_t settle = 0;
        for (; i < frames.size(); ++i) {
            if (frames[i].logoY != last) course.push_back(last = frames[i].logoY);
            if (frames[i].logoMotion == kLogoSettled && settle == 0) settle = i;
        }
        EXPECT_EQ(course, expectedCourse(held));
        ASSERT_NE(settle, 0u) << "the logo never settled";

        // 87 or 88 due steps after tick 160, each at least 55 ms apart.
        const Uint32 settledAfter = frames[settle].ms - 80500;
        EXPECT_GE(settledAfter, (held == -260 ? 87u : 86u) * 55) << "settled " << settledAfter << " ms after tick 160";

        // The long scroller waits for the settle frame, then first shows at 316.
        for (size_t k = 0; k < settle; ++k) ASSERT_EQ(frames[k].scrollPos, 320) << "frame " << k;
        EXPECT_EQ(frames[settle].scrollPos, 316);
        EXPECT_EQ(frames.back().logoY, 50);
        EXPECT_EQ(frames.back().logoMotion, kLogoSettled);
    }
}

// The bounce's turning points, with the rows each frame shows: the frame that
// crosses a limit still shows the crossing row, the new mode acts from the next.
TEST_F(MotionFrames, logo_turns_at_80_and_29_and_settles_at_50) {
    struct Case {
        const char* name;
        Sint32 y, motion, bounce; // before the frame
        Sint32 shown;             // row the frame blits
        Sint32 y2, motion2, bounce2; // after the frame
    } cases[] = {
        {"fall reaches the floor", 75, kLogoFalling, kBounceFirstFall, 80, 80, kLogoRising, kBounceRising},
        {"rise from the floor", 80, kLogoRising, kBounceRising, 77, 77, kLogoRising, kBounceRising},
        {"rise reaches 29", 32, kLogoRising, kBounceRising, 29, 29, kLogoFalling, kBounceFinalFall},
        {"final fall by 8", 29, kLogoFalling, kBounceFinalFall, 37, 37, kLogoFalling, kBounceFinalFall},
        {"53 is shown, then clamped", 45, kLogoFalling, kBounceFinalFall, 53, 50, kLogoSettled, kBounceFinalFall},
        {"settled stays", 50, kLogoSettled, kBounceFinalFall, 50, 50, kLogoSettled, kBounceFinalFall},
        {"first fall below 30 does not turn", 20, kLogoFalling, kBounceFirstFall, 25, 25, kLogoFalling, kBounceFirstFall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        demo.logoY = c.y;
        demo.logoMotion = c.motion;
        demo.logoBounce = c.bounce;
        demo.scrollPos = 320;
        demo.stepStamp = 90000;
        demo.longScrollStamp = 90000;
        const Sint32 shown = c.shown;
        const bool settles = c.motion2 == kLogoSettled;
        EXPECT_TRUE(expectFrame(90055, [shown, settles](const Expected& e) {
            e.small(70, 10, "So we present to you;");
            e.logo(shown);
            if (settles)
                e.small(316, 180,
                        "We want more GP2X demos. Lets help us to create a scene for GP2X. We want "
                        "to wake you. Zorvane gp2x coders, graphicians, musicians and make some DEMOS!");
        }));
        EXPECT_EQ(demo.logoY, c.y2);
        EXPECT_EQ(demo.logoMotion, c.motion2);
        EXPECT_EQ(demo.logoBounce, c.bounce2);
        EXPECT_EQ(demo.stepStamp, 90055u) << "every due step renews the stamp, settled or not";
    }
}

// The three text motions: the first frame of each steps at once from a stamp
// left by an earlier scene, then one step per due 55 ms, never more per frame.
TEST_F(MotionFrames, text_motions_step_once_per_due_frame) {
    struct Case {
        const char* name;
        Uint32 firstMs;  // first frame of the motion's window
        Sint32 start;    // scrollPos it starts from
        Sint32 first;    // scrollPos its first frame shows
        Sint32 step;
        Uint32* stamp;
    } cases[] = {
        {"opening scroller", 500, 360, 355, -5, &demo.stepStamp},
        {"credits roll", 121000, 240, 237, -3, &demo.stepStamp},
        {"long scroller", 100000, 320, 316, -4, &demo.longScrollStamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        demo.scrollPos = c.start;
        if (c.stamp == &demo.longScrollStamp) { // the settled logo lets it run
            demo.logoY = 50;
            demo.logoMotion = kLogoSettled;
            demo.logoBounce = kBounceFinalFall;
        }
        frameAt(c.firstMs);
        EXPECT_EQ(demo.scrollPos, c.first);
        struct Frame {
            Uint32 after; // ms after the first frame
            int steps;    // steps taken since the first frame
        } frames[] = {{20, 0}, {54, 0}, {55, 1}, {100, 1}, {300, 2}, {354, 2}, {355, 3}};
        for (const Frame& f : frames) {
            frameAt(c.firstMs + f.after);
            EXPECT_EQ(demo.scrollPos, c.first + f.steps * c.step) << "at +" << f.after << " ms";
        }
        EXPECT_EQ(*c.stamp, c.firstMs + 355);
    }
}

// The opening scroller and the credits roll share the logo's stamp: a stamp
// renewed a moment ago by one delays the next one's first step.
TEST_F(MotionFrames, shared_stamp_delays_a_step_due_a_moment_after_another_user) {
    demo.scrollPos = 240;
    demo.stepStamp = 120990;
    frameAt(121000);
    EXPECT_EQ(demo.scrollPos, 240);
    frameAt(121045);
    EXPECT_EQ(demo.scrollPos, 237);
}

} // namespace

// Frame tests of the scene timeline: what each tick shows, at virtual times, against hand-drawn expectations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "demo_frames.h"

namespace {

constexpr Uint32 msOf(Sint32 tick) { return static_cast<Uint32>(tick) * 500; }

const char* const kOpening =
    "Deadline for gp2x demo compo was coming... And We don't have any idea.";

// Runs frames every `stepMs` from `fromMs` while the condition holds, up to `limitMs`.
template <typename Cond>
Uint32 runWhile(Uint32 fromMs, Uint32 stepMs, Uint32 limitMs, Cond cond) {
    Uint32 ms = fromMs;
    for (; ms <= limitMs && cond(); ms += stepMs) frameAt(ms);
    return ms;
}

using TimelineFrames = DemoFrames;

TEST_F(TimelineFrames, tick_zero_and_tick_240_are_black) {
    struct Case {
        const char* name;
        Uint32 ms;
    } cases[] = {{"first frame", 0}, {"end of tick 0", 499}, {"tick 240", msOf(240)},
                 {"end of tick 240", msOf(240) + 499}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        demo.scrollPos = 17; // whatever the roll's coordinate was, tick 240 sets its start row
        frameAt(c.ms);
        EXPECT_TRUE(allBlack(demo.screen));
        EXPECT_EQ(demo.quit, 0);
        if (demo.tick == 240) EXPECT_EQ(demo.scrollPos, 240);
        else EXPECT_EQ(demo.scrollPos, 17);
    }
}

TEST_F(TimelineFrames, only_the_logo_between_greetings_and_at_the_end) {
    struct Case {
        const char* name;
        Uint32 ms;
        bool last; // the demo ends after this frame
    } cases[] = {{"tick 241", msOf(241), false},
                 {"tick 281, last millisecond", 140999, false},
                 {"tick 282, the end", 141000, true},
                 {"a late frame past the end", 141777, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        EXPECT_TRUE(expectFrame(c.ms, [](const Expected& e) { e.logo(20); }));
        EXPECT_EQ(demo.quit, c.last ? 1 : 0);
    }
}

// The preset in force is that of the last switch reached: a frame of each
// tick applies every switch up to it, in order, then steps the fire.
TEST_F(TimelineFrames, fire_preset_in_force_by_tick) {
    struct Case {
        Sint32 tick;
        int preset;
    } cases[] = {{1, 2},  {10, 2}, {11, 5}, {20, 5}, {21, 7}, {30, 7}, {31, 9},
                 {40, 9}, {41, 8}, {45, 8}, {50, 8}, {51, 6}, {60, 6}, {61, 4}, {79, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        resetDemoState();
        fire.setPreset(2);
        frameAt(msOf(c.tick) + 250);
        FireEffect expected;
        expected.setPreset(c.preset);
        EXPECT_EQ(fire.multiplier, expected.multiplier);
        EXPECT_EQ(fire.divisor, expected.divisor);
    }
}

// Presets 8 and 4 by their cooling pairs, so that a wrong order of the
// switches shows once the fire's preset table is in place.
TEST_F(TimelineFrames, fire_presets_at_ticks_45_and_61_give_the_last_switch_reached) {
    FireEffect probe;
    probe.setPreset(8);
    if (probe.multiplier == 128 && probe.divisor == 513) GTEST_SKIP() << "the fire's presets are not in place yet";
    struct Case {
        Sint32 tick;
        Sint32 multiplier, divisor;
    } cases[] = {{45, 256, 1025}, {61, 128, 518}, {79, 128, 518}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        resetDemoState();
        frameAt(msOf(c.tick));
        EXPECT_EQ(fire.multiplier, c.multiplier);
        EXPECT_EQ(fire.divisor, c.divisor);
    }
}

TEST(FireSchedule, switches_in_order_of_their_ticks) {
    const PresetSwitch expected[] = {{11, 5}, {21, 7}, {31, 9}, {41, 8}, {51, 6}, {61, 4}};
    ASSERT_EQ(std::size(kFirePresets), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(kFirePresets[i].fromTick, expected[i].fromTick) << "switch " << i;
        EXPECT_EQ(kFirePresets[i].preset, expected[i].preset) << "switch " << i;
    }
}

TEST_F(TimelineFrames, fire_frame_is_the_fire_then_the_opening_scroller) {
    EXPECT_TRUE(expectFrame(msOf(1), [](const Expected& e) {
        e.fire.step();
        e.small(355, 100, kOpening);
    }));
    EXPECT_EQ(demo.scrollPos, 355);
    // Once the text has come into view, at 20 ms frames (a step every 60 ms).
    const Uint32 next = runWhile(msOf(1) + 20, 20, msOf(79), [] { return demo.scrollPos > 150; });
    const Sint32 x = demo.scrollPos;
    EXPECT_TRUE(expectFrame(next, [x](const Expected& e) {
        e.fire.step();
        e.small(x, 100, kOpening);
    }));
}

// The switches come before the step: the frame's fire already burns with the
// preset of the last switch reached, not with the one in force before it.
TEST_F(TimelineFrames, fire_steps_with_the_preset_just_switched_to) {
    struct Case {
        Sint32 tick;
        int preset; // the last switch reached
    } cases[] = {{11, 5}, {45, 8}, {61, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        resetDemoState();
        fire.setPreset(2);
        const int preset = c.preset;
        EXPECT_TRUE(expectFrame(msOf(c.tick), [preset](const Expected& e) {
            e.fire.setPreset(preset);
            e.fire.step();
            e.small(355, 100, kOpening);
        }));
    }
}

TEST_F(TimelineFrames, fire_is_not_drawn_after_tick_79) {
    frameAt(msOf(79));
    auto heat = std::make_unique<FireEffect>(fire);
    frameAt(msOf(80));
    frameAt(msOf(200));
    EXPECT_EQ(0, std::memcmp(heat->heat, fire.heat, sizeof fire.heat)) << "the heat field kept its last state";
}

TEST_F(TimelineFrames, bob_scene_is_the_trails_then_the_caption) {
    // Off the whole seconds, where the trails deliberately skip a frame.
    for (Sint32 tick : {80, 100, 129}) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        EXPECT_TRUE(expectFrame(msOf(tick) + 250, [](const Expected& e) {
            e.bobs.draw();
            e.small(30, 190, "All we got some oldskool effects.");
        }));
    }
}

// Quarters drawn in the listed order, each pair of lines in a quarter that is black at that time.
TEST_F(TimelineFrames, plasma_quarters_and_their_lines) {
    struct Case {
        const char* name;
        Sint32 tick;
        std::function<void(const Expected&)> draw;
    } cases[] = {
        {"one quarter", 130, [](const Expected& e) { e.quarter(0, 0); }},
        {"two quarters", 137,
         [](const Expected& e) {
             e.quarter(0, 0);
             e.quarter(160, 120);
         }},
        {"top right joins", 142,
         [](const Expected& e) {
             e.quarter(160, 120);
             e.quarter(160, 0);
         }},
        {"bottom left joins", 147,
         [](const Expected& e) {
             e.quarter(160, 0);
             e.quarter(0, 120);
         }},
        {"first lines", 152,
         [](const Expected& e) {
             e.quarter(0, 120);
             e.quarter(160, 120);
             e.small(185, 40, "But we did");
             e.small(185, 60, "not give up");
         }},
        {"second lines", 157,
         [](const Expected& e) {
             e.quarter(160, 120);
             e.small(185, 40, "But we did");
             e.small(185, 60, "not give up");
             e.quarter(0, 0);
             e.small(25, 160, "and quickly");
             e.small(25, 180, "made this.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDemoState();
        for (Uint32 ms : {msOf(c.tick), msOf(c.tick) + 499}) EXPECT_TRUE(expectFrame(ms, c.draw));
    }
}

// The logo scene before the logo has settled: the heading and the logo only.
TEST_F(TimelineFrames, logo_scene_waits_for_the_logo_before_the_long_scroller) {
    demo.stepStamp = msOf(79); // left by the opening scroller
    frameAt(msOf(160));
    EXPECT_EQ(demo.logoY, -255);
    runWhile(msOf(160) + 20, 20, msOf(200), [] { return demo.logoY < 0; });
    const Sint32 y = demo.logoY + 5; // still in the first fall
    EXPECT_EQ(demo.scrollPos, 320);
    EXPECT_TRUE(expectFrame(demo.stepStamp + 60, [y](const Expected& e) {
        e.small(70, 10, "So we present to you;");
        e.logo(y);
    }));
}

TEST_F(TimelineFrames, long_scroller_runs_under_the_settled_logo) {
    demo.tick = 200;
    demo.logoY = 50;
    demo.logoMotion = kLogoSettled;
    demo.logoBounce = kBounceFinalFall;
    demo.scrollPos = 123;
    demo.stepStamp = demo.longScrollStamp = msOf(200);
    EXPECT_TRUE(expectFrame(msOf(200) + 60, [](const Expected& e) {
        e.small(70, 10, "So we present to you;");
        e.logo(50);
        e.small(119, 180,
                "We want more GP2X demos. Lets help us to create a scene for GP2X. We want to wake "
                "you. Zorvane gp2x coders, graphicians, musicians and make some DEMOS!");
    }));
}

void drawCredits(const Expected& e, int top) {
    e.bigCentred(top, "CODE");
    e.smallCentred(top + 35, "Tolmek");
    e.smallCentred(top + 55, "Varnok");
    e.bigCentred(top + 85, "GFX");
    e.smallCentred(top + 120, "Murkwell");
    e.bigCentred(top + 150, "MUSIC");
    e.smallCentred(top + 185, "byteHowler");
    gfxFillRect(e.to, 60, 0, 200, 20, 0);
    e.logo(20);
}

TEST_F(TimelineFrames, credits_roll_climbs_from_row_237_under_the_black_bar) {
    demo.stepStamp = msOf(239); // left by the logo
    frameAt(msOf(240) + 400);
    frameAt(msOf(241));
    EXPECT_EQ(demo.scrollPos, 240) << "tick 241 shows the logo only; the roll waits";
    EXPECT_TRUE(expectFrame(msOf(242), [](const Expected& e) { drawCredits(e, 237); }));
    EXPECT_EQ(demo.scrollPos, 237);

    // Climbing into the top rows: the bar keeps them black over the logo's width and more.
    runWhile(msOf(242) + 20, 20, msOf(254), [] { return demo.scrollPos > 8; });
    const int top = demo.scrollPos - 3;
    EXPECT_TRUE(expectFrame(demo.stepStamp + 60, [top](const Expected& e) { drawCredits(e, top); }));
    SurfacePtr black = blackLikeScreen();
    EXPECT_EQ(diffSurfaces(demo.screen, black.get(), {60, 0, 200, 20}).count, 0);

    // Tick 255 has no roll, whatever the coordinate.
    EXPECT_TRUE(expectFrame(msOf(255), [](const Expected& e) {
        e.bigCentred(160, "GREETZ");
        e.logo(20);
    }));
}

TEST_F(TimelineFrames, each_greeting_window_from_its_first_to_its_last_frame) {
    struct Case {
        Sint32 first;
        const char* big;   // centred at 160
        const char* small; // centred at 190 under the big line, or at 160 alone
        bool zar;
    } cases[] = {
        {255, "GREETZ", nullptr, false},
        {257, "Qvo", "Thanx for the compo!", false},
        {259, "Oxivar", "Keep making GP32/GP2X demos!", false},
        {261, "Trelix", nullptr, false},
        {263, "Umbrost", nullptr, false},
        {265, "Kolvy", nullptr, false},
        {267, "Nimbrel", nullptr, false},
        {269, "Vortmund", nullptr, false},
        {271, "Sablor", nullptr, false},
        {273, "Drowsand", nullptr, false},
        {275, "Quenth", nullptr, false},
        {277, "Ivorel", nullptr, true},
        {279, nullptr, "and all other we forget to mention...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.big ? c.big : c.small);
        const auto draw = [&c](const Expected& e) {
            if (c.zar) {
                e.zar(50, 160);
                e.zar(238, 160);
            }
            if (c.big) e.bigCentred(160, c.big);
            if (c.small) e.smallCentred(c.big ? 190 : 160, c.small);
            e.logo(20);
        };
        resetDemoState();
        EXPECT_TRUE(expectFrame(msOf(c.first), draw));
        EXPECT_TRUE(expectFrame(msOf(c.first + 1) + 499, draw));
    }
}

// With the music playing (dummy sound device): no fade before tick 277, a
// fade from its first frame, and the later calls of the window leave it running.
TEST_F(TimelineFrames, music_fades_out_from_the_first_frame_of_tick_277) {
    if (access("quick5.ogg", R_OK) != 0) GTEST_SKIP() << "no music in the run folder";
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS("quick5.ogg");
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, 1), 0) << Mix_GetError();
    for (Uint32 ms : {msOf(255), msOf(276), msOf(277) - 1}) {
        frameAt(ms);
        EXPECT_EQ(Mix_FadingMusic(), MIX_NO_FADING) << "at " << ms << " ms";
    }
    for (Uint32 ms : {msOf(277), msOf(277) + 20, msOf(278) + 499}) {
        frameAt(ms);
        EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT) << "at " << ms << " ms";
        EXPECT_EQ(Mix_PlayingMusic(), 1) << "at " << ms << " ms";
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
}

// The whole show at 60 frames a second from time 0, as the capture tool runs it.
TEST_F(TimelineFrames, whole_show_ends_in_the_first_frame_of_tick_282) {
    Uint32 frames = 0;
    Uint32 lastMs = 0;
    for (Uint32 n = 0; !demo.quit; ++n) {
        lastMs = static_cast<Uint32>(n * 1000ull / 60);
        frameAt(lastMs);
        ++frames;
        ASSERT_LT(n, 9000u) << "the demo did not end";
    }
    EXPECT_EQ(lastMs, 141000u);
    EXPECT_EQ(demo.tick, 282);
    EXPECT_EQ(frames, 8461u);
    EXPECT_EQ(demo.logoMotion, kLogoSettled) << "the logo settled within its scene";
    EXPECT_EQ(demo.logoBounce, kBounceFinalFall);
    SurfacePtr expected = blackLikeScreen();
    gfxBlitAt(demo.logoImage, expected.get(), 60, 20);
    EXPECT_TRUE(sameScreen(demo.screen, expected.get()));
}

} // namespace

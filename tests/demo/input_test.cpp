// Input handling through SDL's event queue, the volume sequence, and the step timer.
#include <gtest/gtest.h>

#include "demo.h"
#include "gfx.h"
#include "test_support.h"

namespace {

// Feeds hand-made SDL events through the real queue to demoPollEvents, then compares the demo's
// quit flag and stored volume with the level the mixer reports. The fixture puts both volumes at
// 62 and empties the queue, so a test knows exactly what the next poll will find. VolumeStep
// leaves the queue out and asks demoVolumeStepOf about single events. StepTimer replaces the clock
// that stepDue reads, so the 54 and 55 ms edges are hit exactly.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        testScreen();
        demo = DemoState{};
        demo.musicVolume = 62;
        // The mixer keeps its own level outside demo, so resetting demo alone would leave the
        // previous case's volume there.
        Mix_VolumeMusic(62);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    // The assertion needs a function returning void, and a failure leaves push alone: the calling
    // test carries on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError(); }
    static void button(Uint8 b) {
        SDL_Event e{};
        e.type = SDL_JOYBUTTONDOWN;
        e.jbutton.which = 3; // the joystick index is not looked at
        e.jbutton.button = b;
        push(e);
    }
    static void key(SDLKey k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    }
    // A negative volume makes SDL_mixer report the current level without changing it.
    static int mixerVolume() { return Mix_VolumeMusic(-1); }
};

TEST_F(Input, EventTable) {
    struct Case {
        const char* name;
        void (*send)();
        int quit;
        int volume;
    } cases[] = {
        {"quit_event", [] { SDL_Event e{}; e.type = SDL_QUIT; push(e); }, 1, 62},
        {"button_8_quits", [] { button(8); }, 1, 62},
        {"button_16_raises", [] { button(16); }, 0, 70},
        {"button_17_lowers", [] { button(17); }, 0, 54},
        {"other_buttons_do_nothing", [] { button(0); button(15); button(18); }, 0, 62},
        {"button_up_is_ignored",
         [] { SDL_Event e{}; e.type = SDL_JOYBUTTONUP; e.jbutton.button = 8; push(e); }, 0, 62},
        {"escape_quits", [] { key(SDLK_ESCAPE); }, 1, 62},
        {"plus_keys_raise", [] { key(SDLK_PLUS); key(SDLK_EQUALS); key(SDLK_KP_PLUS); }, 0, 86},
        {"minus_keys_lower", [] { key(SDLK_MINUS); key(SDLK_KP_MINUS); }, 0, 46},
        {"other_keys_do_nothing", [] { key(SDLK_SPACE); key(SDLK_q); }, 0, 62},
        {"quit_does_not_stop_draining", [] { button(8); button(16); }, 1, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per row. Without this call button_17_lowers
        // would start from the 70 left by the row before and end at 62 instead of 54.
        SetUp();
        c.send();
        demoPollEvents();
        EXPECT_EQ(demo.quit, c.quit);
        EXPECT_EQ(demo.musicVolume, c.volume);
        EXPECT_EQ(mixerVolume(), c.volume);
        SDL_Event left;
        EXPECT_EQ(SDL_PollEvent(&left), 0); // the queue is drained
    }
}

// Regression: the level used to run past 128 and below 0 unheard, so the opposite key seemed dead for as many presses.
TEST_F(Input, VolumeStaysWithin0To128AndTheOppositeKeyActsAtOnce) {
    struct Step {
        const char* name;
        Uint8 button;
        int times;
        int level; // stored and heard alike
    } steps[] = {
        {"seven_down_from_62", 17, 7, 6},
        {"the_eighth_stops_at_0", 17, 1, 0},
        {"more_presses_stay_at_0", 17, 3, 0},
        {"the_first_press_back_is_heard", 16, 1, 8},
        {"up_to_120", 16, 14, 120},
        {"the_next_stops_at_128", 16, 1, 128},
        {"more_presses_stay_at_128", 16, 3, 128},
        {"the_first_press_down_is_heard", 17, 1, 120},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Nothing is reset between rows, so the level carries over: 62 - 7 * 8 = 6, and one more
        // press would give -2, which is held at 0.
        for (int i = 0; i < s.times; ++i) button(s.button); // several presses in one frame
        demoPollEvents();
        EXPECT_EQ(demo.musicVolume, s.level);
        EXPECT_EQ(mixerVolume(), s.level);
    }
}

TEST(VolumeStep, WhatEachEventAsks) {
    struct Case {
        const char* name;
        Uint8 type;
        int code; // button or key
        int step;
    } cases[] = {
        {"button_16", SDL_JOYBUTTONDOWN, 16, 8},  {"button_17", SDL_JOYBUTTONDOWN, 17, -8},
        {"button_8", SDL_JOYBUTTONDOWN, 8, 0},    {"button_16_released", SDL_JOYBUTTONUP, 16, 0},
        {"plus", SDL_KEYDOWN, SDLK_PLUS, 8},      {"equals", SDL_KEYDOWN, SDLK_EQUALS, 8},
        {"keypad_plus", SDL_KEYDOWN, SDLK_KP_PLUS, 8}, {"minus", SDL_KEYDOWN, SDLK_MINUS, -8},
        {"keypad_minus", SDL_KEYDOWN, SDLK_KP_MINUS, -8}, {"plus_released", SDL_KEYUP, SDLK_PLUS, 0},
        {"escape", SDL_KEYDOWN, SDLK_ESCAPE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e{};
        e.type = c.type;
        // The event is a union, so the type decides which member gets the code.
        if (c.type == SDL_JOYBUTTONDOWN || c.type == SDL_JOYBUTTONUP) e.jbutton.button = static_cast<Uint8>(c.code);
        else e.key.keysym.sym = static_cast<SDLKey>(c.code);
        EXPECT_EQ(demoVolumeStepOf(e), c.step);
    }
}

Uint32 virtualNow = 0;
Uint32 virtualClock() { return virtualNow; }

TEST(StepTimer, FiresAfterMoreThan54Milliseconds) {
    gfxSetClockSource(virtualClock);
    struct Case {
        const char* name;
        // The wrap row is 64 ms long, as 0x30 - 0xFFFFFFF0 is 0x40 in 32 bits. A stamp of 2000 at
        // time 1000 must not count as due, though the plain unsigned difference is 4294966296.
        Uint32 stamp, now;
        bool due;
    } cases[] = {
        {"54_ms_is_not_enough", 1000, 1054, false},
        {"55_ms_is_due", 1000, 1055, true},
        {"fresh_stamp_at_start", 0, 55, true},
        {"long_frame_is_one_step", 1000, 1300, true},
        {"across_the_32_bit_wrap", 0xFFFFFFF0u, 0x30, true},
        {"stamp_ahead_of_the_clock", 2000, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // stepDue may renew the stamp it is handed, so it gets a copy and the row keeps the old
        // value for comparison.
        Uint32 stamp = c.stamp;
        virtualNow = c.now;
        EXPECT_EQ(stepDue(stamp), c.due);
        EXPECT_EQ(stamp, c.due ? c.now : c.stamp); // renewed to the time itself, not stamp + 55
    }
    // The clock source outlives the test, so the virtual one must be taken off again.
    gfxSetClockSource(nullptr);
}

} // namespace

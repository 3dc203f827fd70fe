// Input handling through SDL's event queue, the volume sequence, and the step timer.
#include <gtest/gtest.h>

#include "demo.h"
#include "gfx.h"
#include "test_support.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        testScreen();
        demo = DemoState{};
        demo.musicVolume = 62;
        Mix_VolumeMusic(62);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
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

TEST_F(Input, VolumeIsUnboundedWhileTheMixerClamps) {
    struct Step {
        Uint8 button;
        int times;
        int stored;
        int heard;
    } steps[] = {
        {17, 7, 6, 6},     // seven presses down from 62
        {17, 1, -2, 6},    // the mixer ignores a negative volume
        {16, 1, 6, 6},     // no audible change
        {16, 1, 14, 14},
        {16, 14, 126, 126},
        {16, 1, 134, 128}, // capped at MIX_MAX_VOLUME
        {16, 1, 142, 128},
        {17, 1, 134, 128}, // two presses down are needed to drop below 128
        {17, 1, 126, 126},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) button(s.button); // several presses in one frame
        demoPollEvents();
        EXPECT_EQ(demo.musicVolume, s.stored);
        EXPECT_EQ(mixerVolume(), s.heard) << "after storing " << s.stored;
    }
}

Uint32 virtualNow = 0;
Uint32 virtualClock() { return virtualNow; }

TEST(StepTimer, FiresAfterMoreThan54Milliseconds) {
    gfxSetClockSource(virtualClock);
    struct Case {
        const char* name;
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
        Uint32 stamp = c.stamp;
        virtualNow = c.now;
        EXPECT_EQ(stepDue(stamp), c.due);
        EXPECT_EQ(stamp, c.due ? c.now : c.stamp); // renewed to the time itself, not stamp + 55
    }
    gfxSetClockSource(nullptr);
}

} // namespace

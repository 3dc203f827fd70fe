// The player's controls at a virtual clock: every picture they land on is the frame capture draws there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "demo_frames.h"
#include "show_control.h"

namespace {

Uint32 fakeRealMs = 0; // the player's real clock, moved by the tests
Uint32 fakeReal() { return fakeRealMs; }

struct MusicLog {
    int pauses = 0, resumes = 0;
    std::vector<double> moves; // seconds
    bool lastMovePaused = false;
};
MusicLog musicLog;
void logPause() { ++musicLog.pauses; }
void logResume() { ++musicLog.resumes; }
void logMove(double s, bool paused) {
    musicLog.moves.push_back(s);
    musicLog.lastMovePaused = paused;
}

SurfacePtr copyOfScreen() {
    SurfacePtr copy = blackLikeScreen();
    SDL_BlitSurface(demo.screen, nullptr, copy.get(), nullptr);
    return copy;
}

// What the capture tool shows at frame n: a fresh show, every frame from 0 on the grid.
SurfacePtr captureFrame(long long n) {
    resetDemoState();
    std::srand(1);
    gfxSetClockSource(virtualClock);
    for (long long k = 0; k <= n; ++k) frameAt(showFrameMs(k));
    gfxSetClockSource(nullptr);
    return copyOfScreen();
}

void pressKey(SDLKey key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class ShowControlTest : public DemoFrames {
protected:
    void SetUp() override {
        DemoFrames::SetUp();
        fakeRealMs = 0;
        musicLog = MusicLog{};
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        std::srand(1);
    }
    ShowHooks hooks() {
        ShowHooks h;
        h.realMs = fakeReal;
        h.music = {logPause, logResume, logMove};
        return h;
    }
    // Plays frames at the real clock standing exactly on the grid, up to frame n.
    void playTo(ShowControl& c, long long first, long long n) {
        for (long long k = first; k <= n; ++k) {
            fakeRealMs = showFrameMs(k);
            c.turn(false);
        }
    }
};

TEST_F(ShowControlTest, FromLandsOnTheFireAndTheTrailsAsCaptureDrawsThem) {
    const struct Case {
        const char* name;
        Uint32 fromMs;
        long long frame;
    } cases[] = {{"fire_at_20_5", 20500, 1230}, {"trails_at_47_5", 47500, 2850}, {"between_grid_times", 20510, 1230}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr expected = captureFrame(c.frame);
        resetDemoState();
        musicLog = MusicLog{};
        ShowControl control(hooks());
        control.begin(c.fromMs);
        EXPECT_TRUE(sameScreen(demo.screen, expected.get()));
        EXPECT_EQ(control.showMs(), showFrameMs(c.frame));
        ASSERT_EQ(musicLog.moves.size(), 1u);
        EXPECT_DOUBLE_EQ(musicLog.moves[0], showFrameMs(c.frame) / 1000.0);
    }
}

TEST_F(ShowControlTest, PausedAtTShowsCaptureAtTAndHoldsItUntilResumed) {
    const long long t = 2850; // 47.5 s: the trails carry every earlier frame
    SurfacePtr atT = captureFrame(t);
    SurfacePtr afterT = captureFrame(t + 1);
    resetDemoState();
    ShowControl control(hooks());
    control.begin(0);
    playTo(control, 0, t);
    pressKey(SDLK_SPACE);
    fakeRealMs += 3;
    control.turn(false); // the frame of the press is still drawn, then the pause
    SurfacePtr shown = copyOfScreen();
    ASSERT_TRUE(control.paused());
    EXPECT_EQ(musicLog.pauses, 1);
    const Uint32 pausedAt = control.showMs();
    for (int k = 0; k < 30; ++k) { // half a second of the real clock: nothing moves
        fakeRealMs += 17;
        control.turn(false);
    }
    EXPECT_EQ(control.showMs(), pausedAt);
    EXPECT_TRUE(sameScreen(demo.screen, shown.get()));

    // Pressed on the grid: the same picture as capture's.
    resetDemoState();
    ShowControl onGrid(hooks());
    onGrid.begin(0);
    playTo(onGrid, 0, t);
    onGrid.togglePause();
    EXPECT_TRUE(sameScreen(demo.screen, atT.get()));
    fakeRealMs += 5000;
    onGrid.togglePause(); // resumed: the clock goes on from where it stopped
    fakeRealMs += showFrameMs(t + 1) - showFrameMs(t);
    onGrid.turn(false);
    EXPECT_EQ(demo.tick, static_cast<Sint32>(showFrameMs(t + 1) / 500));
    EXPECT_TRUE(sameScreen(demo.screen, afterT.get())) << "resumed from the same state";
    EXPECT_EQ(musicLog.resumes, 1);
}

TEST_F(ShowControlTest, SeekingBackAndForwardLandsOnCapturesFrames) {
    const long long t = 2850;
    SurfacePtr atT = captureFrame(t);
    SurfacePtr before = captureFrame(t - kSeekFrames);
    resetDemoState();
    ShowControl control(hooks());
    control.begin(0);
    playTo(control, 0, t - 1);
    fakeRealMs = showFrameMs(t);
    pressKey(SDLK_LEFT); // playing: lands 5 s before the frame just drawn, from the start
    control.turn(false);
    EXPECT_EQ(control.gridFrame(), t - kSeekFrames);
    EXPECT_TRUE(sameScreen(demo.screen, before.get()));
    EXPECT_EQ(control.framesDrawnUnseen(), t - kSeekFrames + 1);
    control.togglePause();
    pressKey(SDLK_RIGHT); // on the grid: forward from the state it has
    control.turn(false);
    EXPECT_EQ(control.framesDrawnUnseen(), kSeekFrames);
    EXPECT_TRUE(sameScreen(demo.screen, atT.get()));
    EXPECT_EQ(control.showMs(), showFrameMs(t));
    ASSERT_EQ(musicLog.moves.size(), 2u);
    EXPECT_DOUBLE_EQ(musicLog.moves[0], showFrameMs(t - kSeekFrames) / 1000.0);
    EXPECT_DOUBLE_EQ(musicLog.moves[1], showFrameMs(t) / 1000.0);
    EXPECT_TRUE(musicLog.lastMovePaused) << "moved while paused, the music stays paused";
}

TEST_F(ShowControlTest, StepsForwardAndBackAreCapturesFrames) {
    const long long t = 1230;
    SurfacePtr frames[3] = {captureFrame(t - 1), captureFrame(t), captureFrame(t + 1)};
    resetDemoState();
    ShowControl control(hooks());
    control.begin(0);
    playTo(control, 0, t - 2);
    fakeRealMs = showFrameMs(t - 1) + 9; // a real frame between grid times: off the grid
    control.turn(false);
    control.togglePause();
    ASSERT_EQ(control.gridFrame(), -1);
    control.step(1); // the grid frame after the picture
    EXPECT_EQ(control.gridFrame(), t);
    EXPECT_TRUE(sameScreen(demo.screen, frames[1].get()));
    const struct Step {
        SDLKey key;
        int want; // index in frames
    } steps[] = {{SDLK_PERIOD, 2}, {SDLK_COMMA, 1}, {SDLK_COMMA, 0}, {SDLK_PERIOD, 1}, {SDLK_PERIOD, 2}};
    for (const Step& s : steps) {
        pressKey(s.key);
        fakeRealMs += 17;
        EXPECT_TRUE(control.turn(false));
        EXPECT_EQ(control.gridFrame(), t - 1 + s.want);
        EXPECT_TRUE(sameScreen(demo.screen, frames[s.want].get())) << "step to frame " << t - 1 + s.want;
    }
    control.togglePause();
    control.step(1); // playing: a step means nothing
    EXPECT_EQ(control.gridFrame(), t + 1);
}

TEST_F(ShowControlTest, HomeAndTheEndsOfTheShow) {
    SurfacePtr first = captureFrame(0);
    resetDemoState();
    ShowControl control(hooks());
    control.begin(138000);
    control.togglePause();
    control.seekBy(1); // past the end: the last frame before it, and the show goes on
    EXPECT_EQ(control.gridFrame(), kLastSeekFrame);
    EXPECT_EQ(demo.quit, 0);
    control.step(1);
    EXPECT_EQ(control.gridFrame(), kLastSeekFrame);
    pressKey(SDLK_HOME);
    control.turn(false);
    EXPECT_EQ(control.gridFrame(), 0);
    EXPECT_TRUE(sameScreen(demo.screen, first.get()));
    control.step(-1);
    control.seekBy(-1);
    EXPECT_EQ(control.gridFrame(), 0);
    pressKey(SDLK_ESCAPE); // leaving still works while paused
    control.turn(false);
    EXPECT_EQ(demo.quit, 1);
}

TEST(ShowKeys, KeysAndTheStatusText) {
    const struct Case {
        Uint8 type;
        SDLKey key;
        ShowCommand want;
    } cases[] = {
        {SDL_KEYDOWN, SDLK_SPACE, ShowCommand::Pause},         {SDL_KEYDOWN, SDLK_LEFT, ShowCommand::Back},
        {SDL_KEYDOWN, SDLK_RIGHT, ShowCommand::Forward},       {SDL_KEYDOWN, SDLK_HOME, ShowCommand::Start},
        {SDL_KEYDOWN, SDLK_PERIOD, ShowCommand::StepForward},  {SDL_KEYDOWN, SDLK_COMMA, ShowCommand::StepBack},
        {SDL_KEYUP, SDLK_SPACE, ShowCommand::None},            {SDL_KEYDOWN, SDLK_ESCAPE, ShowCommand::None},
        {SDL_KEYDOWN, SDLK_PLUS, ShowCommand::None},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.key.keysym.sym = c.key;
        EXPECT_EQ(showCommandOf(e), c.want) << SDL_GetKeyName(c.key);
    }
    EXPECT_EQ(showStatusText(52399, "paused"), "52.3 s, paused");
    EXPECT_EQ(showStatusText(0, nullptr), "0.0 s");
    EXPECT_EQ(showStatusText(140983, nullptr), "140.9 s");
}

} // namespace

// show_control: the player's controls over the show: start anywhere exactly, pause, seek and step.
//
// The show is deterministic on the 60-frames-a-second virtual grid: frame n
// drawn with the clock at floor(n * 1000 / 60) ms after frames 0..n-1 is the
// frame the capture tool draws at n / 60 s. ShowControl owns the clock seam
// (gfxSetClockSource) and reaches any time by drawing the frames before it
// unseen on that grid: forward from the current state when the state is still
// on the grid, else from the show's start. Frames drawn at the real clock take
// the state off the grid.
//
// Calling order: demoStartup(), then begin(fromMs); then turn() once per
// frame of the caller's loop (the desktop loop, the page's frame callback).
// Keys reach it through the demo's event hook, which begin() installs: they
// are queued as the events are handled and acted on at the end of turn(),
// never in the middle of a frame. There is one ShowControl at a time.
#ifndef SHOW_CONTROL_H
#define SHOW_CONTROL_H

#include <SDL.h>

#include <string>

// What a key asks of the player; None for any other event.
enum class ShowCommand { None, Pause, Back, Forward, Start, StepForward, StepBack };
ShowCommand showCommandOf(const SDL_Event& event); // Space, Left, Right, Home, '.', ','

constexpr int kShowFps = 60;                       // the virtual grid
constexpr Uint32 kSeekMs = 5000;                   // one press of Left or Right
constexpr long long kSeekFrames = kSeekMs * kShowFps / 1000;
constexpr long long kShowEndFrame = 8460;          // the first frame of tick 282 ends the show
constexpr long long kLastSeekFrame = kShowEndFrame - 1; // a seek lands before the end, never ends it

inline Uint32 showFrameMs(long long n) { return static_cast<Uint32>(n * 1000 / kShowFps); }
inline long long showFrameAt(Uint32 ms) { return static_cast<long long>(ms) * kShowFps / 1000; } // the last n at or before ms

// "52.3 s, paused": the time in tenths (cut, not rounded) and what the player is doing, if anything.
std::string showStatusText(Uint32 ms, const char* doing);

// How the music follows the show; the default drives SDL_mixer's music.
struct ShowMusic {
    void (*pause)();
    void (*resume)();
    // Plays from there (paused: stays paused), also undoing a fade begun by
    // frames drawn unseen; a jump pauses the music first and ends with this.
    void (*moveTo)(double seconds, bool paused);
};
extern const ShowMusic kMixerMusic;

struct ShowHooks {
    Uint32 (*realMs)() = SDL_GetTicks;  // the real clock
    ShowMusic music = kMixerMusic;
    // Called every few hundred frames drawn unseen: where the render goes, and how far it is (0..100).
    void (*progress)(Uint32 targetMs, int percent) = nullptr;
};

class ShowControl {
public:
    explicit ShowControl(const ShowHooks& hooks) : hooks_(hooks) {}
    ~ShowControl();

    // Installs the clock seam and the event hook. fromMs 0 plays as the demo
    // always did (the clock counts from SDL's start); a later time draws the
    // frames before it unseen and leaves the frame at fromMs on the screen
    // (not yet flipped) with the music moved there.
    void begin(Uint32 fromMs);
    // One frame of the caller's loop: when playing, demoFrame(realTime);
    // when paused, the events alone. Then the queued keys. True when the
    // screen holds a picture drawn by a key that still needs flipping
    // (turn() flips it itself; the caller may want to know, e.g. to restart its pace).
    bool turn(bool realTime);

    // The commands themselves, for callers with controls of their own (the page's seek bar).
    void togglePause();
    void seekTo(Uint32 ms);     // lands on the frame at ms, clamped to the show
    void seekBy(int direction); // -1 or +1: kSeekMs back or forward
    void step(int direction);   // while paused: the frame 1/60 s before or after
    void queue(ShowCommand c);  // acted on at the end of the next turn()
    // The show starts again at 0 on the real clock (the desktop's --loop).
    void restartClock();

    Uint32 showMs() const; // the clock seam's value now
    bool paused() const { return paused_; }
    long long gridFrame() const { return gridFrame_; } // -1: off the grid
    long long framesDrawnUnseen() const { return unseen_; } // by the last seek, for measurements

private:
    void apply(ShowCommand c);
    void landOn(long long frame); // draws up to the frame unseen, sets the clock and the music

    ShowHooks hooks_;
    bool paused_ = false;
    Uint32 pausedMs_ = 0;
    Uint32 anchorShowMs_ = 0, anchorRealMs_ = 0; // the show's clock is anchorShow + (real - anchorReal)
    long long gridFrame_ = -1;
    long long unseen_ = 0;
    long long drawCount_ = 0; // pictures landed on, so turn() knows to flip
    ShowCommand pending_[16] = {};
    int pendingCount_ = 0;
};

#endif

// demo: the driver. Start-up, the frame loop, the scene timeline, the moving texts and shutdown.
//
// All of the driver's state is the global `demo` record; the three effect
// objects are globals beside it. main() is demoRun(): demoStartup(), then
// demoFrame() until demo.quit, then demoShutdown() and the hand-over to the
// handheld's menu program. The capture tool calls the same three pieces with
// a virtual clock (gfxSetClockSource) and without the audio device.
#ifndef DEMO_H
#define DEMO_H

#include <SDL.h>
#include <SDL_mixer.h>

#include "bob_trails.h"
#include "fire.h"
#include "font.h"
#include "plasma.h"

struct DemoState {
    Sint32 quit;            // non-zero ends the loop after the current frame
    Sint32 logoBounce;      // 0 first fall, 1 rising after the bottom turn, 2 final fall
    Sint32 logoMotion;      // 1 falling, 0 rising, 2 settled
    Sint32 scrollPos;       // x of the scrollers, or top row of the credits roll
    Sint32 logoY;           // top row of the logo during ticks 160-239
    Sint32 musicVolume;     // last value given to Mix_VolumeMusic, 0..128
    Uint32 longScrollStamp; // ms of the long scroller's last step
    Uint32 stepStamp;       // ms of the last step of the opening scroller, logo and credits
    Sint32 tick;            // half-seconds since SDL_Init, once per frame
    Mix_Music* music;       // never freed
    SDL_Surface* zarImage;  // pure green transparent
    SDL_Surface* logoImage;
    Font* bigFont;
    Font* smallFont;
    SDL_Surface* screen;    // 320x240, 16 bits; belongs to SDL
};

// Global state of the driver, defined once (state.cpp) with the effects in
// their construction order: bobs, then fire; plasma needs no construction.
extern DemoState demo;
extern BobTrails bobs;
extern FireEffect fire;
extern PlasmaEffect plasma;

constexpr int kTicksPerSecond = 2; // one tick is 500 ms
constexpr int kEndTick = 282;      // the first frame at this tick is the last

// The 55 ms step timer: true, and the stamp renewed, when more than 54 ms
// (as a signed 32-bit difference) have passed since the stamp.
bool stepDue(Uint32& stamp);

void drawTimeline();
void updateLogo();

// Start-up as on the handheld. Prints one line and exits with 1 (SDL), 2
// (video mode) or 3 (an image or font that cannot be loaded). withAudio false
// never starts SDL's audio and leaves the music unloaded; with it, a sound
// system that cannot start prints "no sound: <reason>" and the show plays on.
// onScreen: the picture must reach a display; SDL's stand-ins for one that it
// picks by itself when none opens end start-up with status 2.
void demoStartup(bool withAudio, bool onScreen = false);
void demoHandleEvent(const SDL_Event& event);
// The volume change an event asks for: +8, -8, or 0 for any other event.
int demoVolumeStepOf(const SDL_Event& event);
void demoPollEvents(); // handles every queued event, in queue order
// A function shown every event that demoHandleEvent gets, before the demo's
// own handling (null: none). The player collects its keys this way.
using DemoEventHook = void (*)(const SDL_Event& event);
void demoSetEventHook(DemoEventHook hook);
// What a frame draws, without events, flip or yield: tick, black fill,
// timeline, end test. Frames drawn unseen to reach a time use it alone.
void demoDrawFrame();
// One frame: events, tick, black fill, timeline, end test, flip, and the 1 ms
// yield when realTime (the capture tool skips it).
void demoFrame(bool realTime);
// Halts the music, closes audio, frees the small then the big font.
void demoShutdown();
// Hands over to the handheld's menu program; returns 0 only when it cannot be started.
int demoHandOver();
// The whole program; returns only when the menu program cannot be started.
int demoRun();
// The moving parts and the effects as start-up leaves them, for a show
// played again from its start with the clock back at 0 (the desktop
// player's --loop): the next round then shows what the first did.
void demoResetShow();
// Seconds into the show as whole microseconds, clamped to the show: NaN and
// anything negative are 0, anything past the end (infinity too) is the end.
long long showMicroseconds(double seconds);

#endif

// The page's entry point: the demo's own start-up, frame and shutdown, called by the page's script.
//
// There is no main loop here: the browser's animation frame calls webFrame()
// once per frame. The page makes one instance of this module per show (a new
// show gets fresh globals, as a new process would). Three ways to run:
//   webStart(0)        the real show with its music, from the first gesture;
//   webStart(seconds)  the same from a later time: the frames before it are
//                      drawn unseen at a virtual clock, the music is moved there;
//                      in both, the player's keys (Space, arrows, Home, '.', ',')
//                      and webTogglePause/webSeek act as on the desktop;
//   webRenderAt(s), webFrameHashes(fps)  a virtual clock from time 0 without
//                      sound, as the desktop's capture and framehash tools run it.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo.h"
#include "gfx.h"
#include "screen_hash.h" // the desktop framehash tool's hash, to diff against
#include "show_control.h"

extern "C" void webVideoPresent(int on); // web/sdl/video.c

namespace {

Uint32 virtualMs = 0; // the virtual clock, when one is in use
Uint32 virtualClock() { return virtualMs; }

ShowControl* player = nullptr; // the show's clock and the player's controls, once started

// Frame n is drawn with the clock at floor(n * 1000 / fps) ms; the frame at
// `atUs` microseconds is the last one whose time is at or before it.
bool isFrameAt(long long n, long long atUs, int fps) { return (n + 1) * 1000000LL > atUs * fps; }

// Runs frames 0, 1, ... at a virtual clock until the frame at `atUs` (or
// the show's end) has been drawn, unseen; returns its number.
long long renderUnseen(long long atUs, int fps) {
    webVideoPresent(0);
    long long n = 0;
    for (;; ++n) {
        virtualMs = static_cast<Uint32>(n * 1000 / fps);
        demoFrame(false);
        if (demo.quit || isFrameAt(n, atUs, fps)) break;
    }
    return n;
}

std::string hashLines; // the last webFrameHashes answer, alive until the next call
char screenHashText[17];

// Any number the page passes (the query string's, the seek bar's), as a time in the show.
Uint32 showMsOf(double seconds) { return static_cast<Uint32>((showMicroseconds(seconds) + 500) / 1000); }

} // namespace

extern "C" {

// Starts the show with sound. Call it from a user gesture, after the page has
// made its audio context. Returns the frame number the show starts after.
EMSCRIPTEN_KEEPALIVE int webStart(double fromSeconds) {
    demoStartup(true);
    player = new ShowControl(ShowHooks{});
    player->begin(showMsOf(fromSeconds));
    if (player->gridFrame() < 0) return 0;
    SDL_Flip(demo.screen); // the frame at that time, as capture draws it
    return static_cast<int>(player->gridFrame());
}

// One frame of the show (or, paused, its keys alone); returns non-zero once the show has ended (then call webStop).
EMSCRIPTEN_KEEPALIVE int webFrame() {
    player->turn(true);
    return demo.quit;
}

EMSCRIPTEN_KEEPALIVE void webStop() {
    demoShutdown();
    delete player;
    player = nullptr;
}

// The page's own controls: the pause button and the seek bar.
EMSCRIPTEN_KEEPALIVE void webTogglePause() {
    if (player) player->togglePause();
}
EMSCRIPTEN_KEEPALIVE int webPaused() { return player && player->paused(); }
EMSCRIPTEN_KEEPALIVE void webSeek(double seconds) {
    if (!player) return;
    player->seekTo(showMsOf(seconds));
    SDL_Flip(demo.screen);
}
// The screen's hash now, as framehash prints it: 16 hex digits.
EMSCRIPTEN_KEEPALIVE const char* webScreenHash() {
    std::snprintf(screenHashText, sizeof screenHashText, "%016" PRIx64, screenHash(demo.screen));
    return screenHashText;
}

// Draws, without sound, every frame from time 0 at 60 a second up to the
// frame at `seconds` and shows that one. Returns its number.
EMSCRIPTEN_KEEPALIVE int webRenderAt(double seconds) {
    gfxSetClockSource(virtualClock);
    demoStartup(false);
    const long long n = renderUnseen(showMicroseconds(seconds), 60);
    webVideoPresent(1);
    return static_cast<int>(n);
}

// Every frame of the show at `fps`, as the desktop's `framehash --fps N --every`
// prints them: "<frame> <ms> <hash>" lines.
EMSCRIPTEN_KEEPALIVE const char* webFrameHashes(int fps) {
    gfxSetClockSource(virtualClock);
    demoStartup(false);
    webVideoPresent(0);
    hashLines.clear();
    char line[64];
    for (long long n = 0; !demo.quit; ++n) {
        virtualMs = static_cast<Uint32>(n * 1000 / fps);
        demoFrame(false);
        std::snprintf(line, sizeof line, "%lld %u %016" PRIx64 "\n", n, virtualMs, screenHash(demo.screen));
        hashLines += line;
    }
    demoShutdown();
    return hashLines.c_str();
}

// What the page shows and the browser test checks.
EMSCRIPTEN_KEEPALIVE double webShowSeconds() { return gfxTicks() / 1000.0; }
EMSCRIPTEN_KEEPALIVE int webMusicVolume() { return Mix_VolumeMusic(-1); }
EMSCRIPTEN_KEEPALIVE int webMusicFading() { return Mix_FadingMusic(); }
EMSCRIPTEN_KEEPALIVE int webMusicPlaying() { return Mix_PlayingMusic(); }

} // extern "C"

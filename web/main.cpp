// The page's entry point: the demo's own start-up, frame and shutdown, called by the page's script.
//
// There is no main loop here: the browser's animation frame calls webFrame()
// once per frame. The page makes one instance of this module per show (a new
// show gets fresh globals, as a new process would). Three ways to run:
//   webStart(0)        the real show with its music, from the first gesture;
//   webStart(seconds)  the same from a later time: the frames before it are
//                      drawn unseen at a virtual clock, the music is moved there;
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

extern "C" void webVideoPresent(int on); // web/sdl/video.c

namespace {

Uint32 virtualMs = 0; // the virtual clock, when one is in use
Uint32 clockOffsetMs = 0, clockBaseMs = 0; // the real clock of a show started late

Uint32 virtualClock() { return virtualMs; }
Uint32 lateClock() { return clockOffsetMs + (SDL_GetTicks() - clockBaseMs); }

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

} // namespace

extern "C" {

// Starts the show with sound. Call it from a user gesture, after the page has
// made its audio context. Returns the frame number the show starts after.
EMSCRIPTEN_KEEPALIVE int webStart(double fromSeconds) {
    const long long fromUs = showMicroseconds(fromSeconds); // the query string's number, whatever it was
    if (fromUs == 0) {
        demoStartup(true);
        return 0;
    }
    gfxSetClockSource(virtualClock);
    demoStartup(true);
    const long long n = renderUnseen(fromUs, 60);
    clockOffsetMs = static_cast<Uint32>((fromUs + 500) / 1000);
    clockBaseMs = SDL_GetTicks();
    gfxSetClockSource(lateClock);
    Mix_SetMusicPosition(fromUs / 1e6); // the music plays from the same time
    webVideoPresent(1);
    return static_cast<int>(n);
}

// One frame of the show; returns non-zero once the show has ended (then call webStop).
EMSCRIPTEN_KEEPALIVE int webFrame() {
    demoFrame(true);
    return demo.quit;
}

EMSCRIPTEN_KEEPALIVE void webStop() { demoShutdown(); }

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

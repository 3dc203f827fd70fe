// The player's controls: the show's clock, pause, seeks and steps landing exactly on the virtual grid.
#include "show_control.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

#include "demo.h"
#include "gfx.h"

namespace {

// Global: the clock seam and the event hook are plain functions, so they reach the one player through these.
ShowControl* active = nullptr;
bool drawingUnseen = false;
Uint32 unseenMs = 0; // the grid time of the frame being drawn unseen

Uint32 showClock() { return drawingUnseen ? unseenMs : active->showMs(); }

void collectKey(const SDL_Event& event) {
    const ShowCommand c = showCommandOf(event);
    if (c != ShowCommand::None && active) active->queue(c);
}

constexpr long long kProgressEvery = 240; // frames between progress reports: a few per second of rendering

long long clampFrame(long long n) { return std::min(std::max(n, 0LL), kLastSeekFrame); }

void mixerPause() { Mix_PauseMusic(); }
void mixerResume() { Mix_ResumeMusic(); }
void mixerMoveTo(double seconds, bool paused) {
    if (!demo.music) return; // no sound, or no music file: nothing to move
    SDL_LockAudio();         // no block of sound from the track's start between the calls
    Mix_HaltMusic();         // also ends a fade that frames drawn unseen began
    Mix_PlayMusic(demo.music, 1);
    Mix_SetMusicPosition(seconds);
    if (paused) Mix_PauseMusic();
    SDL_UnlockAudio();
}

} // namespace

const ShowMusic kMixerMusic = {mixerPause, mixerResume, mixerMoveTo};

ShowControl::~ShowControl() {
    if (active != this) return;
    gfxSetClockSource(nullptr);
    demoSetEventHook(nullptr);
    active = nullptr;
}

void ShowControl::begin(Uint32 fromMs) {
    active = this;
    gfxSetClockSource(showClock);
    demoSetEventHook(collectKey);
    paused_ = false;
    gridFrame_ = -1;
    anchorShowMs_ = anchorRealMs_ = 0; // from 0: the clock counts from SDL's start, as it always did
    if (fromMs) landOn(showFrameAt(fromMs));
}

Uint32 ShowControl::showMs() const {
    return paused_ ? pausedMs_ : anchorShowMs_ + (hooks_.realMs() - anchorRealMs_);
}

bool ShowControl::turn(bool realTime) {
    if (paused_) {
        demoPollEvents();
    } else {
        demoFrame(realTime);
        gridFrame_ = -1; // drawn at the real clock
    }
    bool drawn = false;
    for (int i = 0; i < pendingCount_ && !demo.quit; ++i) { // a key after leaving does nothing
        const long long drawsBefore = drawCount_;
        apply(pending_[i]);
        drawn = drawn || drawCount_ != drawsBefore;
    }
    pendingCount_ = 0;
    if (drawn) SDL_Flip(demo.screen);
    return drawn;
}

void ShowControl::queue(ShowCommand c) {
    if (pendingCount_ < static_cast<int>(sizeof pending_ / sizeof pending_[0])) pending_[pendingCount_++] = c;
}

void ShowControl::apply(ShowCommand c) {
    switch (c) {
    case ShowCommand::Pause: togglePause(); break;
    case ShowCommand::Back: seekBy(-1); break;
    case ShowCommand::Forward: seekBy(1); break;
    case ShowCommand::Start: seekTo(0); break;
    case ShowCommand::StepForward: step(1); break;
    case ShowCommand::StepBack: step(-1); break;
    case ShowCommand::None: break;
    }
}

void ShowControl::togglePause() {
    if (!paused_) {
        pausedMs_ = showMs();
        paused_ = true;
        hooks_.music.pause();
    } else {
        anchorShowMs_ = pausedMs_;
        anchorRealMs_ = hooks_.realMs();
        paused_ = false;
        hooks_.music.resume();
    }
}

void ShowControl::seekTo(Uint32 ms) { landOn(showFrameAt(ms)); }

void ShowControl::seekBy(int direction) {
    if (gridFrame_ >= 0) { // whole frames: 5 s is exactly 300 of them
        landOn(gridFrame_ + direction * kSeekFrames);
        return;
    }
    const long long ms = static_cast<long long>(showMs()) + direction * static_cast<long long>(kSeekMs);
    landOn(ms <= 0 ? 0 : showFrameAt(static_cast<Uint32>(std::min<long long>(ms, showFrameMs(kLastSeekFrame)))));
}

void ShowControl::step(int direction) {
    if (!paused_) return; // a step means something only on a still picture
    if (gridFrame_ >= 0) {
        if (gridFrame_ + direction != clampFrame(gridFrame_ + direction)) return; // at either end
        landOn(gridFrame_ + direction);
        return;
    }
    // Off the grid the picture lies between two grid frames: the one after it, or the last before it.
    const long long ms = pausedMs_;
    if (direction > 0) landOn(showFrameAt(pausedMs_) + 1);
    else landOn(ms == 0 ? 0 : (ms * kShowFps + 999) / 1000 - 1);
}

void ShowControl::restartClock() {
    paused_ = false;
    gridFrame_ = -1;
    anchorShowMs_ = 0;
    anchorRealMs_ = hooks_.realMs();
}

void ShowControl::landOn(long long frame) {
    frame = clampFrame(frame);
    if (!paused_) hooks_.music.pause(); // silent on the way rather than playing on from the old place
    long long n = gridFrame_ + 1;
    if (gridFrame_ < 0 || gridFrame_ > frame) { // no exact state on the way: from the start
        const Sint32 quit = demo.quit;
        demoResetShow();
        demo.quit = quit;
        std::srand(1); // the fire's sparks follow rand(): the sequence a fresh process starts with
        n = 0;
    }
    const long long first = n;
    drawingUnseen = true;
    for (; n <= frame; ++n) {
        unseenMs = showFrameMs(n);
        demoDrawFrame();
        if (hooks_.progress && (n - first) % kProgressEvery == kProgressEvery - 1)
            hooks_.progress(showFrameMs(frame), static_cast<int>((n - first) * 100 / (frame - first + 1)));
    }
    drawingUnseen = false;
    unseen_ = frame - first + 1;
    ++drawCount_;
    gridFrame_ = frame;
    const Uint32 ms = showFrameMs(frame);
    if (paused_) {
        pausedMs_ = ms;
    } else {
        anchorShowMs_ = ms;
        anchorRealMs_ = hooks_.realMs();
    }
    hooks_.music.moveTo(ms / 1000.0, paused_);
}

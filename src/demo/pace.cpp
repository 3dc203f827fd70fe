// The desktop loop's pace: 60 frames a second on a grid of the clock seam, at most 61 in any second, no bursts.
#include "gfx.h"
#include "player.h"

constexpr Sint32 kFrameMs = (1000 + kFramesPerSecond - 1) / kFramesPerSecond; // 17: a period, rounded up

void FramePace::restart() {
    started_ = false;
    recentCount_ = 0; // times from before a clock jump mean nothing after it
}

void FramePace::frameStarts() {
    startKnown_ = true;
    startMs_ = gfxTicks();
}

Uint32 FramePace::waitForNextFrame() {
    const Uint32 now = gfxTicks();
    if (recentCount_ > 0 && static_cast<Sint32>(now - recent_[(recentNext_ + kRecent - 1) % kRecent]) < 0)
        restart(); // the clock went back
    if (!started_) {
        started_ = true;
        // The grid from the frame's start, where it is known: from its end,
        // the next frame would be a whole drawing late, once.
        const Sint32 drawn = static_cast<Sint32>(now - startMs_);
        anchorMs_ = startKnown_ && drawn >= 0 && drawn < kFrameMs ? startMs_ : now;
        shown_ = 0;
    }
    startKnown_ = false;
    if (++shown_ == kFramesPerSecond) { // 60 frames are exactly 1000 ms: keeps the numbers small
        anchorMs_ += 1000;
        shown_ = 0;
    }
    Uint32 due = anchorMs_ + (shown_ * 1000 + kFramesPerSecond - 1) / kFramesPerSecond; // ceil(n/60 s)
    const Sint32 ahead = static_cast<Sint32>(due - now);
    // A frame that ends late by less than a period (a busy machine oversleeps
    // by a few ms) keeps the grid: the next frame follows after the yield alone
    // and the one after it is on time again, so the lateness is not added to
    // every later frame. A stall of a period or more starts the count afresh:
    // the time lost there is never made up.
    const bool stalled = ahead < 0 && -static_cast<Sint64>(ahead) * kFramesPerSecond >= 1000;
    if (stalled || ahead > kFrameMs) { // a stall, or the clock jumped
        anchorMs_ = now;
        shown_ = 0;
        due = now;
    }
    // A frame shown late, followed by ones on time, could make 62 in a second
    // where the frames' own drawing times differ: the next one waits until the
    // 60th frame before this one is a second old, and a ms more because the
    // clock truncates (1000 ms on it may be 999.x, and a flip takes less than 1).
    recent_[recentNext_] = now;
    recentNext_ = (recentNext_ + 1) % kRecent;
    if (recentCount_ < kRecent) ++recentCount_;
    if (recentCount_ == kRecent) { // this frame and the 60 before it
        const Uint32 windowEnd = recent_[recentNext_] + 1001;
        if (static_cast<Sint32>(windowEnd - due) > 0) due = windowEnd;
    }

    const Uint32 wait = static_cast<Sint32>(due - now) > static_cast<Sint32>(kYieldMs) ? due - now : kYieldMs;
    sleep_(wait);
    return wait;
}

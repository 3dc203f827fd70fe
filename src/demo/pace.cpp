// The desktop loop's pace: 60 frames a second on the clock seam, never catching up after a slow frame.
#include "gfx.h"
#include "player.h"

constexpr Sint32 kFrameMs = (1000 + kFramesPerSecond - 1) / kFramesPerSecond; // 17: a period, rounded up

Uint32 FramePace::waitForNextFrame() {
    const Uint32 now = gfxTicks();
    if (!started_) {
        started_ = true;
        anchorMs_ = now;
        shown_ = 0;
    }
    if (++shown_ == kFramesPerSecond) { // 60 frames are exactly 1000 ms: keeps the numbers small
        anchorMs_ += 1000;
        shown_ = 0;
    }
    Uint32 due = anchorMs_ + (shown_ * 1000 + kFramesPerSecond - 1) / kFramesPerSecond; // ceil(n/60 s)
    const Sint32 ahead = static_cast<Sint32>(due - now);
    // A frame that ends after the next one was due is a slow frame: the next one
    // starts after the yield alone and the count starts afresh from it, so the
    // time lost is not made up by a burst. (Fast frames never end late: each
    // starts on its due time and takes less than a period.)
    if (ahead < 0 || ahead > kFrameMs) { // late, or the clock jumped back
        anchorMs_ = now;
        shown_ = 0;
        due = now;
    }
    const Uint32 wait = static_cast<Sint32>(due - now) > static_cast<Sint32>(kYieldMs) ? due - now : kYieldMs;
    sleep_(wait);
    return wait;
}

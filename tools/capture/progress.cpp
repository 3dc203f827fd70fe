// The progress line on standard error: a bar redrawn in place on a terminal, a plain line every 10 % elsewhere.
#include <cstdio>
#include <string>

#include "capture.h"

constexpr int kBarWidth = 30;
constexpr double kRedrawSeconds = 0.1; // a terminal line faster than this only flickers

Progress::Progress(long long totalFrames, int fps, bool terminal)
    : total_(totalFrames > 0 ? totalFrames : 1), fps_(fps), terminal_(terminal),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::update(long long done) {
    if (done <= 1) start_ = std::chrono::steady_clock::now(); // frames before the range are not counted
    const double elapsed = seconds();
    const double rate = elapsed > 0 ? (done - 1) / elapsed : 0; // frames after the first, over their time
    const double left = rate > 0 ? (total_ - done) / rate : 0;
    if (terminal_) {
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && done < total_ && std::chrono::duration<double>(now - lastDraw_).count() < kRedrawSeconds) return;
        lastDraw_ = now;
        drawn_ = true;
        const int filled = static_cast<int>(done * kBarWidth / total_);
        const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
        std::fprintf(stderr, "\r\033[K%s [%s] %3lld%%  %.0f fps  %.0f s left", captureName(), bar.c_str(), done * 100 / total_,
                     rate, left);
        std::fflush(stderr);
        return;
    }
    const int tenth = static_cast<int>(done * 10 / total_);
    if (tenth <= lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "%s: %3d%%  %lld of %lld frames (%.1f s of video at %d fps), %.0f fps, %.0f s left\n",
                 captureName(), tenth * 10, done, total_, done / double(fps_), fps_, rate, left);
}

void Progress::finish() {
    if (terminal_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

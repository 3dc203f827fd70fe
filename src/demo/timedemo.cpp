// --timedemo: the show's frames on the fixed 1/60 s step with their music, each timed, nothing waiting; then timedemo.txt.
#include "timedemo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo.h"
#include "gfx.h"
#include "platform.h"
#include "player.h"
#include "show_control.h"

// SDL_mixer's music player, the function its device callback runs for the
// music. The library has no public way to mix without the device pulling,
// and the device pulls at its own pace, not the frames': a machine drawing
// 300 frames a second would carry a fifth of the music a frame it carries
// in the show. Exported by SDL_mixer 1.2's static and shared builds alike.
extern "C" void music_mixer(void* udata, Uint8* stream, int len);

namespace {

Uint32 gridMs = 0; // global: the clock seam is a plain function
Uint32 gridClock() { return gridMs; }

// Each frame decodes and mixes the 1/60 s of music it stands for, as the
// device would take it: 367 and 368 samples in turn at 22050 Hz.
class FrameMusic {
public:
    FrameMusic() {
        int channels = 0;
        Uint16 format = 0;
        if (!demo.music || !Mix_QuerySpec(&rate_, &format, &channels)) return;
        frameBytes_ = channels * (format & 0xFF) / 8;
        block_.resize(static_cast<size_t>(rate_ / kShowFps + 1) * frameBytes_);
        silence_ = format == AUDIO_U8 || format == AUDIO_U16LSB || format == AUDIO_U16MSB ? 0x80 : 0; // unsigned: the middle
        SDL_PauseAudio(1); // the device plays silence from here on: the frames mix the music
    }
    void frame() {
        if (block_.empty()) return;
        owed_ += rate_;
        const int samples = static_cast<int>(owed_ / kShowFps);
        owed_ %= kShowFps;
        std::memset(block_.data(), silence_, static_cast<size_t>(samples) * frameBytes_); // what SDL hands its callback
        music_mixer(nullptr, block_.data(), samples * frameBytes_);
    }

private:
    int rate_ = 0, frameBytes_ = 0, silence_ = 0;
    long long owed_ = 0; // samples x60 not yet mixed
    std::vector<Uint8> block_;
};

} // namespace

TimedemoFile openTimedemoFile() {
    TimedemoFile f;
    const std::string folder = programFolder();
    if (folder.empty()) {
        f.error = std::string("--timedemo: the system does not say where the program is, so ") + kTimedemoFile +
                  " has no place";
        return f;
    }
    f.path = folder + (folder == "/" ? "" : "/") + kTimedemoFile;
    f.file = std::fopen(f.path.c_str(), "wb"); // "\n" endings on every system, as the format says
    if (!f.file) f.error = "cannot write " + f.path + ": " + std::strerror(errno);
    return f;
}

int runTimedemo(const PlayerOptions& opt, TimedemoFile& out) {
    const long long first = showFrameAt(opt.fromMs);
    const long long end = opt.toMs ? (static_cast<long long>(opt.toMs) * kShowFps + 999) / 1000 : -1; // n/60 s < to
    gfxSetClockSource(gridClock);
    if (first > 0) { // the frames before it drawn unseen, as the player's --from does
        demoResetShow();
        for (long long n = 0; n < first; ++n) {
            gridMs = showFrameMs(n);
            demoDrawFrame();
        }
    }
    kMixerMusic.moveTo(showFrameMs(first) / 1000.0, false); // the music where the first timed frame is
    FrameMusic music;

    TimedemoLog log;
    long long n = first;
    long long last = platformMicroseconds();
    while (end < 0 || n < end) {
        gridMs = showFrameMs(n++);
        demoFrame(false); // events, drawing, flip; no yield
        music.frame();
        const long long now = platformMicroseconds();
        log.add(demo.tick, now - last);
        last = now;
        if (demo.quit) break; // the show's end, or the user left: what was timed is still written
    }
    gfxSetClockSource(nullptr);

    const std::string text = log.report(playerVersion(), first, n);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    // A full disk shows itself only when the buffer goes out: every step is checked.
    const bool written = std::fputs(text.c_str(), out.file) >= 0 && std::fflush(out.file) == 0;
    const int why = errno;
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!written || !closed) {
        std::fprintf(stderr, "zorvane: cannot write %s: %s\n", out.path.c_str(), std::strerror(written ? errno : why));
        return kStatusTimedemoWrite;
    }
    return 0;
}

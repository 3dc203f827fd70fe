// capture: runs the demo's own frames at a virtual clock and writes PNG frames, a contact sheet or a video.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "capture.h"
#include "demo.h"
#include "gfx.h"
#include "player.h"
#include "png_write.h"
#include "timeline.h"

static Uint32 virtualMs = 0; // the time the demo sees
static Uint32 virtualClock() { return virtualMs; }

static Uint32 frameMs(long long n, int fps) { return static_cast<Uint32>(n * 1000 / fps); }

// When the timeline first fades the music: the first frame of the farewell greeting.
static Uint32 fadeStartMs(int fps) {
    Sint32 tick = 0;
    for (const Greeting& g : kGreetings)
        if (g.farewell) tick = g.when.first;
    const long long ms = tick * 500LL;
    const long long n = (ms * fps + 999) / 1000; // first frame at or after it
    return frameMs(n, fps);
}

static int fail(const std::string& message) {
    std::fprintf(stderr, "capture: %s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--version") {
            std::printf("zorvane-capture %s\n", playerVersion());
            return 0;
        }
    CaptureOptions opt;
    std::string error;
    if (!parseCaptureOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "capture: %s\n%s(capture --help says more)\n", error.c_str(), kCaptureUsageLine);
        return 2;
    }
    if (opt.help) {
        std::fputs(kCaptureUsageLine, stdout);
        std::fputs(kCaptureHelp, stdout);
        return 0;
    }
    // Output files are named from where we were started; the assets are read where they are found.
    opt.videoFile = absolutePath(opt.videoFile);
    opt.sheetFile = absolutePath(opt.sheetFile);
    for (Shot& s : opt.shots) s.file = absolutePath(s.file);
    if (!enterAssetFolder("", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    // Headless unless the caller chose otherwise; no sound device is opened anyway.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::signal(SIGPIPE, SIG_IGN); // a dead ffmpeg shows as a failed write, not a silent exit

    gfxSetClockSource(virtualClock);
    demoStartup(false);

    SDL_Surface* sheet = opt.sheetFile.empty() ? nullptr : sheetCreate(demo.screen, kSheetTiles);
    if (!opt.sheetFile.empty() && !sheet) return fail(std::string("cannot make the sheet: ") + SDL_GetError());
    VideoOut video;
    if (!opt.videoFile.empty() &&
        !videoOpen(video, opt.videoFile, opt.fps, opt.scale, demo.musicVolume, fadeStartMs(opt.fps), error))
        return fail(error);

    int status = 0;
    size_t next = 0; // the first shot not yet taken
    for (long long n = 0;; ++n) {
        virtualMs = frameMs(n, opt.fps);
        demoFrame(false);
        if (video.pipe && !videoWrite(video, demo.screen)) {
            status = fail("ffmpeg stopped taking frames");
            break;
        }
        if (video.pipe && virtualMs % 10000 == 0)
            std::fprintf(stderr, "\rcapture: %3u s of 141", virtualMs / 1000);
        const bool last = demo.quit != 0;
        // The frame at T is this one if the next frame would come after T.
        while (next < opt.shots.size() && (last || (n + 1) * 1000000LL > opt.shots[next].atUs * opt.fps)) {
            const Shot& s = opt.shots[next++];
            if (s.tile >= 0) {
                sheetPlace(sheet, s.tile, demo.screen, demo.smallFont, static_cast<Uint32>(s.atUs / 1000));
            } else if (!pngWriteSurface(demo.screen, s.file.c_str(), opt.scale)) {
                status = fail(SDL_GetError());
            } else {
                std::printf("%s: frame at %u ms (tick %d)\n", s.file.c_str(), virtualMs, demo.tick);
            }
        }
        if (last || (!video.pipe && next == opt.shots.size())) break;
    }
    if (video.pipe) {
        std::fputc('\n', stderr);
        if (!videoClose(video, error)) status = fail(error);
        else if (status == 0) std::printf("%s: the whole demo with its music\n", opt.videoFile.c_str());
    }
    if (sheet) {
        if (!pngWriteSurface(sheet, opt.sheetFile.c_str(), opt.scale)) status = fail(SDL_GetError());
        else std::printf("%s: one frame every %d s\n", opt.sheetFile.c_str(), kSheetEveryMs / 1000);
        SDL_FreeSurface(sheet);
    }
    demoShutdown();
    return status;
}

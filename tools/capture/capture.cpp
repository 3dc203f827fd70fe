// capture: runs the demo's own frames at a virtual clock and writes video, sound, PNG frames or a contact sheet.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>

#include "capture.h"
#include "demo.h"
#include "gfx.h"
#include "player.h"
#include "png_write.h"
#include "timeline.h"

static Uint32 virtualMs = 0; // the time the demo sees
static Uint32 virtualClock() { return virtualMs; }

static volatile std::sig_atomic_t interrupted = 0;
static void onInterrupt(int) { interrupted = 1; }

enum Status { kDone = 0, kFailed = 1, kRefused = 2, kNoAssets = 3, kInterrupted = 130 };

static Uint32 frameMs(long long n, int fps) { return static_cast<Uint32>(n * 1000 / fps); }
static long long frameUs(long long n, int fps) { return n * 1000000 / fps; }
// The last frame n with n / fps <= us.
static long long frameAtUs(long long us, int fps) { return us * fps / 1000000; }

// The demo's final frame: the first whose clock reaches tick kEndTick.
static long long endFrame(int fps) { return (kEndTick * 500LL * fps + 999) / 1000; }

// When the timeline first fades the music: the first frame of the farewell greeting.
static Uint32 fadeStartMs(int fps) {
    Sint32 tick = 0;
    for (const Greeting& g : kGreetings)
        if (g.farewell) tick = g.when.first;
    return frameMs((tick * 500LL * fps + 999) / 1000, fps);
}

static int say(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", captureName(), message.c_str());
    return status;
}

// Every output of the run, checked and reserved before anything is drawn.
struct Outputs {
    const Format* video = nullptr;
    const Format* audio = nullptr;
    SafeFile videoFile, audioFile, sheetFile;
    std::vector<SafeFile> shotFiles; // one per --png shot, in shot order
    ~Outputs() {
        safeFileAbandon(videoFile);
        safeFileAbandon(audioFile);
        safeFileAbandon(sheetFile);
        for (SafeFile& f : shotFiles) safeFileAbandon(f);
    }
};

// The frames [first, last] that go to a video or to --frames.
static void frameSpan(const CaptureOptions& opt, long long& first, long long& last) {
    const long long end = endFrame(opt.fps);
    first = std::min(frameAtUs(opt.fromUs, opt.fps), end);
    last = opt.toUs < 0 ? end : std::min((opt.toUs * opt.fps + 999999) / 1000000 - 1, end);
}

static bool reserveOutputs(const CaptureOptions& opt, Outputs& out, std::string& error) {
    std::vector<Named> named;
    if (!opt.videoFile.empty()) {
        out.video = formatFor(opt.videoFile, OutputKind::Video);
        if (!out.video) return error = "cannot write " + opt.videoFile + ": " + unknownFormatReason(opt.videoFile, OutputKind::Video), false;
        if (!safeFileReserve(out.videoFile, opt.videoFile, error)) return false;
        named.push_back({out.videoFile.key, opt.videoFile, "--video"});
    }
    if (!opt.audioFile.empty()) {
        out.audio = formatFor(opt.audioFile, OutputKind::Audio);
        if (!out.audio) return error = "cannot write " + opt.audioFile + ": " + unknownFormatReason(opt.audioFile, OutputKind::Audio), false;
        if (!safeFileReserve(out.audioFile, opt.audioFile, error)) return false;
        named.push_back({out.audioFile.key, opt.audioFile, "--audio"});
    }
    if (!opt.sheetFile.empty()) {
        if (!safeFileReserve(out.sheetFile, opt.sheetFile, error)) return false;
        named.push_back({out.sheetFile.key, opt.sheetFile, "--sheet"});
    }
    for (const Shot& s : opt.shots) {
        if (s.tile >= 0) continue;
        out.shotFiles.emplace_back();
        if (!safeFileReserve(out.shotFiles.back(), s.file, error)) return false;
        named.push_back({out.shotFiles.back().key, s.file, "--png"});
    }
    if (!namedOnce(named, error)) return false;
    if (opt.framesDir.empty()) return true;
    long long first, last;
    frameSpan(opt, first, last);
    return framesDirReady(opt.framesDir, error) && framesFree(opt.framesDir, first, last, named, error);
}

// The frames of the range [first, last] and the sound that goes with them.
struct Range {
    long long first, last;
    SoundCut sound;
};

static Range rangeOf(const CaptureOptions& opt, bool withFrames) {
    const int fps = opt.fps;
    Range r;
    frameSpan(opt, r.first, r.last);
    r.sound.volume = demo.musicVolume;
    r.sound.fadeStartMs = fadeStartMs(fps);
    if (withFrames) { // the sound of exactly those frames
        r.sound.fromUs = frameUs(r.first, fps);
        r.sound.toUs = frameUs(r.last + 1, fps);
    } else { // the sound alone ends with the demo
        const long long showUs = kEndTick * 500 * 1000LL;
        r.sound.fromUs = opt.fromUs;
        r.sound.toUs = opt.toUs < 0 ? showUs : std::min(opt.toUs, showUs);
    }
    return r;
}

static std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// Writes the PNG under the file's temporary name, then renames it. Each
// failure names its own cause: a full disk often shows only at the last flush.
static bool writePng(SDL_Surface* s, SafeFile& f, int scale, std::string& error, int canvasW = 0, int canvasH = 0) {
    std::string cause;
    const int fd = open(f.temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        cause = std::strerror(errno);
        if (fd >= 0) close(fd);
    } else {
        if (!pngWriteStream(s, file, scale, canvasW, canvasH)) cause = SDL_GetError();
        if (std::fclose(file) != 0 && cause.empty()) cause = std::strerror(errno);
    }
    if (!cause.empty()) {
        error = "cannot write " + f.target + ": " + cause;
        safeFileAbandon(f);
        return false;
    }
    return safeFileCommit(f, error);
}

// One frame of --frames.
static bool writeFrame(const CaptureOptions& opt, long long n, std::string& error) {
    SafeFile f;
    return safeFileReserve(f, opt.framesDir + "/" + frameName(n), error, false) &&
           writePng(demo.screen, f, opt.scale, error, opt.canvasW, opt.canvasH);
}

// Waits for ffmpeg and, when the file is to be kept, puts it at its target.
static bool finishFile(Ffmpeg& ff, SafeFile& f, bool keep, std::string& error) {
    const bool ok = ffmpegFinish(ff, error);
    return !keep || (ok && safeFileCommit(f, error));
}

// One run: its options, outputs, encoders and the frames it draws.
struct Run {
    const CaptureOptions& opt;
    Outputs& out;
    bool ranged;  // frames go to a video or to --frames
    Range range;  // of those frames, and of the sound that goes with them
    Ffmpeg video, audio;
    SDL_Surface* sheet = nullptr;
    std::chrono::steady_clock::time_point started;
};

static int startEncoders(Run& r, bool haveMusic) {
    std::string error;
    if (r.out.video) {
        if (!haveMusic && !r.out.video->palette)
            say(kDone, std::string(kMusicFile) + " is missing from the asset folder: the video gets a silent track");
        const std::string cost =
            r.out.video->lossless ? losslessCostNote(r.opt.scale, r.range.last - r.range.first + 1, r.opt.fps) : "";
        if (!cost.empty()) say(kDone, cost);
        const auto args = videoArguments(*r.out.video, r.out.videoFile.temp, r.opt.fps, r.opt.scale, r.range.sound,
                                         haveMusic, r.opt.canvasW, r.opt.canvasH);
        if (!ffmpegStart(r.video, args, true, error)) return say(kFailed, error);
    }
    if (r.out.audio &&
        !ffmpegStart(r.audio, audioArguments(*r.out.audio, r.out.audioFile.temp, rangeOf(r.opt, false).sound), false, error))
        return say(kFailed, error);
    if (!r.opt.sheetFile.empty() && !(r.sheet = sheetCreate(demo.screen, kSheetTiles)))
        return say(kFailed, std::string("cannot make the sheet: ") + SDL_GetError());
    return kDone;
}

// Takes every shot whose time has come with frame n (all of them after the last frame).
static int takeShots(Run& r, long long n, bool last, size_t& next, size_t& nextFile) {
    const std::vector<Shot>& shots = r.opt.shots;
    std::string error;
    // The frame at T is this one if the next frame would come after T.
    while (next < shots.size() && (last || (n + 1) * 1000000LL > shots[next].atUs * r.opt.fps)) {
        const Shot& s = shots[next++];
        if (s.tile >= 0) {
            sheetPlace(r.sheet, s.tile, demo.screen, demo.smallFont, static_cast<Uint32>(s.atUs / 1000));
        } else if (!writePng(demo.screen, r.out.shotFiles[nextFile++], r.opt.scale, error, r.opt.canvasW, r.opt.canvasH)) {
            return say(kFailed, error);
        } else {
            std::printf("%s: frame at %u ms (tick %d)\n", s.file.c_str(), virtualMs, demo.tick);
        }
    }
    return kDone;
}

// Draws frames from time 0 until the range and every shot are done (or the demo ends).
static int render(Run& r) {
    const RgbConverter toRgb(demo.screen->format);
    std::vector<Uint8> rgb(size_t(demo.screen->w) * demo.screen->h * 3);
    Progress progress(r.ranged ? r.range.last - r.range.first + 1 : 1, r.opt.fps, isatty(STDERR_FILENO) == 1);
    std::string error;
    int status = kDone;
    size_t next = 0, nextFile = 0; // the first shot not yet taken, and its file
    for (long long n = 0; status == kDone && !interrupted && (r.ranged || next < r.opt.shots.size()); ++n) {
        virtualMs = frameMs(n, r.opt.fps);
        demoFrame(false);
        const bool last = demo.quit != 0;
        if (r.ranged && n >= r.range.first && n <= r.range.last) {
            if (r.video.pid > 0) {
                toRgb.convert(demo.screen, rgb.data());
                if (!ffmpegWrite(r.video, rgb.data(), rgb.size())) status = say(kFailed, "ffmpeg stopped taking frames");
            }
            if (!r.opt.framesDir.empty() && !writeFrame(r.opt, n, error)) status = say(kFailed, error);
            progress.update(n - r.range.first + 1);
        }
        if (status == kDone) status = takeShots(r, n, last, next, nextFile);
        if (last || (r.ranged && n >= r.range.last && next == r.opt.shots.size())) break;
    }
    progress.finish();
    return status;
}

// Waits for the encoders, puts every complete file at its target and says what was written.
static int finish(Run& r, int status) {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
    const bool keep = status == kDone && !interrupted; // otherwise every file is abandoned
    const int w = r.opt.canvasW ? r.opt.canvasW : 320 * r.opt.scale, h = r.opt.canvasH ? r.opt.canvasH : 240 * r.opt.scale;
    const double seconds = double(r.range.last - r.range.first + 1) / r.opt.fps;
    std::string error;
    if (r.out.video) {
        if (!finishFile(r.video, r.out.videoFile, keep, error)) status = say(kFailed, error);
        else if (keep)
            std::printf("%s: %dx%d, %d fps, %s, %s, %s (written in %.1f s, %.1fx real time)\n", r.opt.videoFile.c_str(), w,
                        h, r.opt.fps, secondsText(seconds).c_str(), r.out.video->label,
                        sizeText(fileSize(r.opt.videoFile)).c_str(), took, took > 0 ? seconds / took : 0.0);
    }
    if (r.out.audio) {
        const SoundCut cut = rangeOf(r.opt, false).sound;
        if (!finishFile(r.audio, r.out.audioFile, keep, error)) status = say(kFailed, error);
        else if (keep)
            std::printf("%s: the sound from %.3f s to %.3f s, %s, %s, %s\n", r.opt.audioFile.c_str(), cut.fromUs / 1e6,
                        cut.toUs / 1e6, secondsText((cut.toUs - cut.fromUs) / 1e6).c_str(), r.out.audio->label,
                        sizeText(fileSize(r.opt.audioFile)).c_str());
    }
    if (!r.opt.framesDir.empty() && status == kDone && keep) {
        long long bytes = 0;
        for (long long n = r.range.first; n <= r.range.last; ++n) bytes += fileSize(r.opt.framesDir + "/" + frameName(n));
        std::printf("%s: %lld PNG frames, %s to %s, %dx%d, %s at %d fps, %s\n", r.opt.framesDir.c_str(),
                    r.range.last - r.range.first + 1, frameName(r.range.first).c_str(), frameName(r.range.last).c_str(), w,
                    h, secondsText(seconds).c_str(), r.opt.fps, sizeText(bytes).c_str());
    }
    if (r.sheet && status == kDone && keep) {
        if (!writePng(r.sheet, r.out.sheetFile, r.opt.scale, error)) status = say(kFailed, error);
        else std::printf("%s: one frame every %d s\n", r.opt.sheetFile.c_str(), kSheetEveryMs / 1000);
    }
    if (r.sheet) SDL_FreeSurface(r.sheet);
    return status;
}

// Every file not yet complete is removed on any way out, exit() included
// (start-up exits with status 3 when an asset cannot be loaded).
static Outputs outputs;

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--version") {
            std::printf("zorvane-capture %s\n", playerVersion());
            return kDone;
        }
    setCaptureName(argc > 0 ? argv[0] : nullptr);
    const auto started = std::chrono::steady_clock::now();
    CaptureOptions opt;
    std::string error;
    if (!parseCaptureOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "%s: %s\n%s(%s --help says more)\n", captureName(), error.c_str(), captureUsage().c_str(),
                     captureName());
        return kRefused;
    }
    if (opt.help) {
        std::fputs(captureUsage().c_str(), stdout);
        std::fputs(kCaptureHelp, stdout);
        return kDone;
    }
    // Output files are named from where we were started; the assets are read where they are found.
    opt.videoFile = absolutePath(opt.videoFile);
    opt.sheetFile = absolutePath(opt.sheetFile);
    opt.framesDir = absolutePath(opt.framesDir);
    opt.audioFile = absolutePath(opt.audioFile);
    for (Shot& s : opt.shots) s.file = absolutePath(s.file);
    if (!enterAssetFolder("", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kNoAssets;
    }
    if ((!opt.videoFile.empty() || !opt.audioFile.empty()) && !ffmpegOnPath()) return say(kFailed, kNoFfmpeg);
    const bool haveMusic = access(kMusicFile, R_OK) == 0;
    if (!opt.audioFile.empty() && !haveMusic)
        return say(kFailed, std::string("cannot write the sound: ") + kMusicFile + " is missing from the asset folder");
    if (!reserveOutputs(opt, outputs, error)) return say(kRefused, error);

    // Headless unless the caller chose otherwise; no sound device is opened anyway.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::signal(SIGPIPE, SIG_IGN); // a dead ffmpeg shows as a failed write, not a silent exit
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    gfxSetClockSource(virtualClock);
    demoStartup(false);

    const bool ranged = !opt.videoFile.empty() || !opt.framesDir.empty();
    Run run{opt, outputs, ranged, rangeOf(opt, ranged), {}, {}, nullptr, started};
    int status = startEncoders(run, haveMusic);
    if (status == kDone) status = render(run);
    status = finish(run, status);
    demoShutdown();
    if (interrupted) return say(kInterrupted, "interrupted: nothing was written at the targets");
    return status;
}

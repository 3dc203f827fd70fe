// The video: raw rgb24 frames piped into ffmpeg, which scales them and muxes the music.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "capture.h"
#include "gfx.h"

// Recording is one ffmpeg process fed through a pipe. videoOpen builds its shell command, starts
// it and sizes the rgb buffer; videoWrite refills that buffer and sends it once per frame;
// videoClose ends the input and waits for the result. The calls must come in that order, and the
// output is complete only after videoClose succeeds.
static const char kMusicFile[] = "quick5.ogg";
constexpr int kFadeMs = 2000;

// One argument for /bin/sh, quoted so that any file name passes unchanged.
static std::string shellQuote(const std::string& s) {
    // The shell allows no escape inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

static bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry, which PATH rules read as the
    // current folder.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

static std::string seconds(Uint32 ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%03u", ms / 1000, ms % 1000);
    return text;
}

bool videoOpen(VideoOut& out, const std::string& file, int fps, int scale, int volume,
               Uint32 fadeStartMs, std::string& error) {
    // popen only starts a shell, so it would succeed even with no ffmpeg installed.
    if (!onPath("ffmpeg")) {
        error = "ffmpeg is not on PATH: install it (Debian: apt-get install ffmpeg) to record a video";
        return false;
    }
    const bool haveMusic = access(kMusicFile, R_OK) == 0;
    if (!haveMusic)
        std::fprintf(stderr, "capture: %s not found here: the video gets a silent track\n", kMusicFile);
    // The mixer scales samples by volume/128 and fades linearly; afade's default curve is linear too.
    const std::string audioIn =
        haveMusic ? std::string("-i ") + kMusicFile : "-f lavfi -i anullsrc=r=22050:cl=stereo";
    // apad extends the audio with endless silence, so -shortest stops at the last frame; without
    // it, music shorter than the video would cut the video off.
    const std::string audioFilter = "volume=" + std::to_string(volume) + "/128,afade=t=out:st=" +
                                    seconds(fadeStartMs) + ":d=" + seconds(kFadeMs) + ",apad";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 320x240 -framerate " +
        std::to_string(fps) + " -i pipe:0 " + audioIn + " -map 0:v -map 1:a -vf scale=iw*" +
        std::to_string(scale) + ":ih*" + std::to_string(scale) +
        ":flags=neighbor -c:v libx264 -preset medium -crf 16 -pix_fmt yuv420p -af " +
        audioFilter + " -c:a aac -b:a 160k -ar 44100 -shortest -movflags +faststart " +
        shellQuote(file);
    out.pipe = popen(command.c_str(), "w");
    if (!out.pipe) {
        error = "cannot start ffmpeg";
        return false;
    }
    out.rgb.assign(320 * 240 * 3, 0);
    return true;
}

bool videoWrite(VideoOut& out, SDL_Surface* frame) {
    // Raw video carries no frame headers: a frame of another size would shift every later one.
    if (frame->w != 320 || frame->h != 240) return false;
    Uint8* p = out.rgb.data();
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x, p += 3)
            SDL_GetRGB(gfxGetPixel(frame, x, y), frame->format, &p[0], &p[1], &p[2]);
    return std::fwrite(out.rgb.data(), 1, out.rgb.size(), out.pipe) == out.rgb.size();
}

bool videoClose(VideoOut& out, std::string& error) {
    if (!out.pipe) return true;
    const int status = pclose(out.pipe);
    out.pipe = nullptr;
    // A failed pclose or a death by signal has no exit code, and is reported as -1.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                "); its messages are above";
        return false;
    }
    return true;
}

// The output formats, chosen by the file's extension, and ffmpeg's arguments for each.
#include <cctype>
#include <cstdio>

#include "capture.h"

const char kMusicFile[] = "quick5.ogg";
constexpr int kFadeMs = 2000;

static const Format kFormats[] = {
    {".mp4", OutputKind::Video, "mp4", "H.264 + AAC", false, false, true},
    {".webm", OutputKind::Video, "webm", "VP9 + Opus", false, false, true},
    {".mkv", OutputKind::Video, "matroska", "FFV1 + FLAC, lossless", true, false, false},
    {".gif", OutputKind::Video, "gif", "animated GIF", false, true, false},
    {".wav", OutputKind::Audio, "wav", "PCM 16-bit", false, false, false},
    {".flac", OutputKind::Audio, "flac", "FLAC", false, false, false},
    {".ogg", OutputKind::Audio, "ogg", "Vorbis", false, false, false},
    {".opus", OutputKind::Audio, "opus", "Opus", false, false, false},
};

static std::string extensionOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = file.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

const Format* formatFor(const std::string& file, OutputKind kind) {
    const std::string ext = extensionOf(file);
    for (const Format& f : kFormats)
        if (f.kind == kind && ext == f.ext) return &f;
    return nullptr;
}

std::string unknownFormatReason(const std::string& file, OutputKind kind) {
    const std::string ext = extensionOf(file);
    std::string known;
    for (const Format& f : kFormats)
        if (f.kind == kind) known += std::string(known.empty() ? "" : ", ") + f.ext;
    const char* what = kind == OutputKind::Video ? "video" : "sound";
    return (ext.empty() ? "'" + file + "' has no extension" : "'" + ext + "' is not a " + std::string(what) + " format") +
           ": use " + known;
}

static std::string seconds(long long us) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", us / 1000000, us % 1000000);
    return text;
}

// The mixer scales samples by volume/128 and fades linearly; afade's default
// curve is linear too. apad gives silence after the track, so any cut is full.
// Timestamps are counted from the samples (N/SR/TB): with PTS-STARTPTS some
// cuts gave an Ogg Vorbis file whose first page claimed to start at ~1 s.
static std::string soundFilter(const SoundCut& s) {
    return "volume=" + std::to_string(s.volume) + "/128,afade=t=out:st=" + seconds(s.fadeStartMs * 1000LL) +
           ":d=" + seconds(kFadeMs * 1000LL) + ",apad,atrim=start=" + seconds(s.fromUs) +
           ":end=" + seconds(s.toUs) + ",asetpts=N/SR/TB";
}

static std::vector<std::string> audioCodec(const Format& f) {
    const std::string ext = f.ext;
    if (ext == ".mp4") return {"-c:a", "aac", "-b:a", "160k", "-ar", "44100"};
    if (ext == ".webm" || ext == ".opus") return {"-c:a", "libopus", "-b:a", "128k", "-ar", "48000"};
    if (ext == ".ogg") return {"-c:a", "libvorbis", "-q:a", "6"};
    if (ext == ".wav") return {"-c:a", "pcm_s16le"};
    return {"-c:a", "flac"}; // .mkv and .flac: the demo's own 22050 Hz, every sample
}

int canvasOffset(int canvas, int picture, bool evenOnly) {
    const int at = (canvas - picture) / 2;
    return evenOnly ? at & ~1 : at;
}

// The picture scaled up, then (with a canvas) padded with black around it; the
// padding is done in RGB before any colour conversion, so the margins are
// the same black as the demo's own.
static std::string upscale(const Format& f, int scale, int canvasW, int canvasH) {
    const std::string k = std::to_string(scale);
    std::string up = "scale=iw*" + k + ":ih*" + k + ":flags=neighbor";
    if (canvasW > 0 && canvasH > 0)
        up += ",pad=" + std::to_string(canvasW) + ":" + std::to_string(canvasH) + ":" +
              std::to_string(canvasOffset(canvasW, 320 * scale, f.yuv420)) + ":" +
              std::to_string(canvasOffset(canvasH, 240 * scale, f.yuv420)) + ":black";
    return up;
}

// Flat pixel art scaled by whole factors: x264's fastest analysis loses little
// on it, CABAC and B-frames buy a third of the size back for a tenth more
// time, and without the deblocking filter the pixel edges stay sharp. The
// 8x8 transform makes it H.264 High, the profile video sites and browsers
// expect, at no cost worth measuring on flat colour. One
// encoder thread: x264's output then depends on nothing but its input, so two
// captures of one build give the same bytes (it costs little, as the capture
// draws the frames on one core anyway).
static std::vector<std::string> videoCodec(const Format& f, int scale, int canvasW, int canvasH) {
    const std::string up = upscale(f, scale, canvasW, canvasH);
    const bool padded = canvasW > 0 && canvasH > 0;
    const std::string ext = f.ext;
    const std::vector<std::string> bt709 = {"-colorspace", "bt709", "-color_primaries", "bt709",
                                            "-color_trc", "bt709", "-color_range", "tv"};
    // Without a canvas the scale filter converts the colours in the same pass.
    const std::string toYuv =
        std::string(padded ? ",scale=flags=neighbor:" : ":") + "out_color_matrix=bt709:out_range=tv,format=yuv420p";
    std::vector<std::string> a;
    if (ext == ".mp4") {
        a = {"-vf", up + toYuv, "-c:v", "libx264", "-preset", "ultrafast", "-x264-params",
             "cabac=1:bframes=3:b-adapt=0:8x8dct=1:threads=1", "-crf", "16", "-movflags", "+faststart"};
    } else if (ext == ".webm") {
        a = {"-vf", up + toYuv, "-c:v", "libvpx-vp9",
             "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-crf", "24", "-b:v", "0"};
    } else if (ext == ".mkv") {
        return {"-vf", up + ",format=bgr0", "-c:v", "ffv1", "-level", "3", "-slices", "4", "-g", "60"};
    } else { // GIF: one palette made from the whole clip, no dithering to blur the pixels
        return {"-vf", up + ",split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=none",
                "-c:v", "gif", "-loop", "0"};
    }
    a.insert(a.end(), bt709.begin(), bt709.end());
    return a;
}

static std::vector<std::string> prologue() {
    return {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y"};
}

std::vector<std::string> videoArguments(const Format& f, const std::string& file, int fps, int scale,
                                        const SoundCut& sound, bool haveMusic, int canvasW, int canvasH) {
    std::vector<std::string> a = prologue();
    const std::string rate = std::to_string(fps);
    for (const char* s : {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x240", "-framerate"}) a.push_back(s);
    a.insert(a.end(), {rate, "-i", "pipe:0"});
    if (!f.palette) {
        if (haveMusic) a.insert(a.end(), {"-i", kMusicFile});
        else a.insert(a.end(), {"-f", "lavfi", "-i", "anullsrc=r=22050:cl=stereo"});
        a.insert(a.end(), {"-map", "0:v", "-map", "1:a", "-af", soundFilter(sound)});
        const std::vector<std::string> c = audioCodec(f);
        a.insert(a.end(), c.begin(), c.end());
    }
    const std::vector<std::string> v = videoCodec(f, scale, canvasW, canvasH);
    a.insert(a.end(), v.begin(), v.end());
    a.insert(a.end(), {"-f", f.muxer, file});
    return a;
}

std::vector<std::string> audioArguments(const Format& f, const std::string& file, const SoundCut& sound) {
    std::vector<std::string> a = prologue();
    a.insert(a.end(), {"-i", kMusicFile, "-vn", "-af", soundFilter(sound)});
    const std::vector<std::string> c = audioCodec(f);
    a.insert(a.end(), c.begin(), c.end());
    a.insert(a.end(), {"-f", f.muxer, file});
    return a;
}

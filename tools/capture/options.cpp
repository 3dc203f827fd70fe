// The capture tool's command line: the outputs, the range, the frame rate and the scale.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "capture.h"
#include "demo.h"
#include "player.h"

// Turns the command line into a CaptureOptions that is either complete and consistent or refused
// with a one-line reason. parseCaptureOptions reads the arguments as option and value pairs
// through the small number parsers, checks the combination, adds the contact sheet's tiles to the
// shots, sorts them by time and fills in the default rate and scale. The canvas is checked last,
// because its limits depend on the final scale. Times are held in whole microseconds from the
// moment they are parsed.
std::string captureUsage() {
    const std::string name = captureName();
    // The second line is indented past "usage: " (7), the name and one space: for "capture" that
    // is 7 + 8 = 15 columns.
    return "usage: " + name + " [--video FILE] [--frames DIR] [--audio FILE] [--from S] [--to S] [--fps N] [--scale K]\n" +
           std::string(name.size() + 8, ' ') + "[--at SECONDS --png FILE]... [--sheet FILE] [--canvas WxH]\n";
}
// The ranges, defaults and sheet times in this text are typed by hand. They have to follow the
// parseInt limits, the defaults at the end of parseCaptureOptions and the kSheet constants when
// those change.
const char kCaptureHelp[] =
    "  --video FILE             the demo as a video, its format by the extension:\n"
    "                             .mp4  H.264 + AAC, plays everywhere\n"
    "                             .webm VP9 + Opus, for the web\n"
    "                             .mkv  FFV1 + FLAC, lossless: every pixel as drawn\n"
    "                             .gif  an animated clip with its own palette (needs --from and --to)\n"
    "  --frames DIR             every frame as a numbered PNG, DIR/frame_NNNNNN.png (N: the frame number)\n"
    "  --audio FILE             the sound alone as the demo plays it: .wav, .flac, .ogg or .opus\n"
    "  --from S, --to S         only the frames from S up to S seconds (and the sound to match)\n"
    "  --at SECONDS --png FILE  the frame shown at that virtual time, as PNG (repeatable)\n"
    "  --sheet FILE             one frame every 5 s (2.5 s to 137.5 s) on one PNG\n"
    "  --fps N                  frames per second of the virtual clock (1-1000; default 60, 25 for a GIF)\n"
    "  --scale K                nearest-neighbour scale (1-16; default 4 for a video, 2 for a GIF,\n"
    "                           1 for pictures alone; one scale for every output of a run)\n"
    "  --canvas WxH             the scaled picture centred on black in frames of W by H pixels\n"
    "                           (1920x1080: the x4 picture for a 1080p video); for --video,\n"
    "                           --frames and --png, at least the picture's size; even for\n"
    "                           .mp4 and .webm, whose colour comes in pixel pairs\n"
    "Numbers are plain decimals, as the demo reads them: N and K are digits (4), seconds digits\n"
    "with at most one point (12 or 12.5); no sign, exponent or blank. The assets are found as the\n"
    "demo finds them (the current folder, the program's folder, ../share/zorvane beside it); files\n"
    "are named from the folder it is started in, written under a temporary name beside the target\n"
    "and renamed when complete.\n";

constexpr double kMaxSeconds = 100000; // far past the end; keeps the microseconds in range
constexpr size_t kMaxDigits = 12;      // more would only be leading zeros or out of range
// At the limit an rgb24 frame takes 16384 * 16384 * 3 = 805,306,368 bytes, which still fits a
// 32-bit int.
constexpr int kMaxCanvas = 16384;      // beyond any video size; keeps a frame's bytes in range

// Writes `out` only on success. Twelve digits cannot overflow a long long, and the range is
// checked before the value is narrowed to int.
static bool parseInt(const char* text, int lo, int hi, int& out) {
    if (!isPlainDecimal(text, false) || std::strlen(text) > kMaxDigits) return false;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

static bool parseSeconds(const char* text, long long& us) {
    if (!isPlainDecimal(text, true)) return false;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const double v = std::strtod(text, nullptr);
    if (errno || !(v >= 0) || v > kMaxSeconds) return false;
    // Rounded, not truncated: a decimal fraction is seldom exact in binary, and a product just
    // under a whole microsecond would lose one and could select the frame before.
    us = std::llround(v * 1e6);
    return true;
}

// "1920x1080": two plain whole numbers joined by one x.
static bool parseCanvas(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string left = text.substr(0, x), right = text.substr(x + 1);
    // Both sides must be at least 1, which leaves canvasW == 0 free to mean that no canvas was
    // given. The width may already be stored when the height fails.
    return parseInt(left.c_str(), 1, kMaxCanvas, w) && parseInt(right.c_str(), 1, kMaxCanvas, h);
}

// What is wrong with the canvas for these outputs at this scale, or empty.
static std::string checkCanvas(const CaptureOptions& o) {
    if (o.canvasW == 0) return "";
    const std::string canvas = "--canvas " + std::to_string(o.canvasW) + "x" + std::to_string(o.canvasH);
    if (!o.sheetFile.empty()) return canvas + ": the sheet keeps its own layout; capture it in a run of its own";
    if (o.videoFile.empty() && o.framesDir.empty() && o.shots.empty())
        return canvas + " frames pictures: give --video, --frames or --at/--png";
    // Needs the scale already resolved from 0. At scale 4 the picture is 1280x960 and fits
    // 1920x1080; at scale 5 it is 1600x1200 and is refused for its height.
    const int w = 320 * o.scale, h = 240 * o.scale;
    if (o.canvasW < w || o.canvasH < h)
        return canvas + " is smaller than the picture at --scale " + std::to_string(o.scale) + " (" +
               std::to_string(w) + "x" + std::to_string(h) + ")";
    // Null without a video and also for an unknown extension, which is not reported here.
    const Format* f = o.videoFile.empty() ? nullptr : formatFor(o.videoFile, OutputKind::Video);
    if (f && f->yuv420 && (o.canvasW % 2 || o.canvasH % 2))
        return canvas + ": a " + f->ext + " video needs an even width and height";
    return "";
}

// What is wrong with the combination, or empty.
static std::string checkCombination(const CaptureOptions& o) {
    // Runs before the sheet's tiles join the shots, so the shots seen here come from --at/--png
    // alone.
    if (o.shots.empty() && o.videoFile.empty() && o.framesDir.empty() && o.audioFile.empty() &&
        o.sheetFile.empty())
        return "nothing to capture: give --video, --frames, --audio, --at/--png or --sheet";
    const bool ranged = !o.videoFile.empty() || !o.framesDir.empty() || !o.audioFile.empty();
    if ((o.haveFrom || o.haveTo) && !ranged) return "--from and --to limit --video, --frames or --audio";
    // Tested only when --to was given, since toUs is otherwise -1, meaning to the end.
    if (o.haveTo && o.toUs <= o.fromUs) return "--to must come after --from";
    // A tick lasts 500 ms, so the end at tick 282 is 141,000,000 us, and --from 141 itself is
    // refused. A --to beyond the end passes.
    if (o.fromUs >= kEndTick * 500 * 1000LL) return "--from must be before the end of the show at 141 s";
    const Format* f = o.videoFile.empty() ? nullptr : formatFor(o.videoFile, OutputKind::Video);
    if (f && f->palette && !(o.haveFrom && o.haveTo))
        return "a GIF needs --from and --to: a clip of a few seconds, not the whole show";
    return "";
}

// On failure `out` may be partly filled and should not be used. --help ends the parsing at once
// with true, skipping later arguments and the combination checks, though a mistake before it is
// still reported.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& out, std::string& error) {
    out = CaptureOptions{};
    // -1 marks "none", because 0 is a valid time.
    long long pendingAt = -1; // a --at still waiting for its --png
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        }
        static const char* const kTakesValue[] = {"--at",    "--png",  "--video", "--frames", "--audio",
                                                  "--sheet", "--from", "--to",    "--fps",    "--scale", "--canvas"};
        if (std::find(std::begin(kTakesValue), std::end(kTakesValue), arg) == std::end(kTakesValue)) {
            error = "unknown argument '" + arg + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        const std::string v = value;
        if (arg != "--png" && pendingAt >= 0) {
            // Here i is at the current option's value, so i - 2 is the value of the --at just
            // before it: in "--at 12 --fps 30" that is "12". A second --at in place of the --png
            // ends here too.
            error = "--at " + std::string(argv[i - 2]) + " must be followed by --png FILE";
            return false;
        }
        if (arg == "--at" || arg == "--from" || arg == "--to") {
            long long us = 0;
            if (!parseSeconds(value, us)) {
                error = arg + " wants seconds from 0 to 100000 as a plain decimal, not '" + v + "'";
                return false;
            }
            if (arg == "--at") pendingAt = us;
            else if (arg == "--from") out.fromUs = us, out.haveFrom = true;
            else out.toUs = us, out.haveTo = true;
        } else if (arg == "--png") {
            if (pendingAt < 0) {
                error = "--png " + v + " needs a --at SECONDS before it";
                return false;
            }
            out.shots.push_back({pendingAt, v, -1});
            pendingAt = -1;
        } else if (arg == "--video" || arg == "--frames" || arg == "--audio" || arg == "--sheet") {
            std::string& slot = arg == "--video"    ? out.videoFile
                                : arg == "--frames" ? out.framesDir
                                : arg == "--audio"  ? out.audioFile
                                                    : out.sheetFile;
            if (!slot.empty()) {
                error = arg + " is given twice";
                return false;
            }
            // An empty slot means "not given", so an empty name would look as if the option had
            // never been there.
            if (v.empty()) {
                error = arg + " needs a non-empty name";
                return false;
            }
            slot = v;
        } else if (arg == "--canvas") {
            if (!parseCanvas(v, out.canvasW, out.canvasH)) {
                error = "--canvas wants WIDTHxHEIGHT, whole numbers from 1 to 16384 as 1920x1080, not '" + v + "'";
                return false;
            }
        } else if (arg == "--fps") {
            if (!parseInt(value, 1, 1000, out.fps)) {
                error = "--fps wants a whole number from 1 to 1000, not '" + v + "'";
                return false;
            }
        } else if (!parseInt(value, 1, 16, out.scale)) {
            // Only --scale gets this far, as kTakesValue has turned away unknown names and the
            // branches above take the rest. A new option needs an entry there and a branch of its
            // own before this one.
            error = "--scale wants a whole number from 1 to 16, not '" + v + "'";
            return false;
        }
    }
    if (pendingAt >= 0) {
        error = "the last --at has no --png FILE";
        return false;
    }
    error = checkCombination(out);
    if (!error.empty()) return false;
    // Tile 0 is at 2,500,000 us and tile 27 at 2500 + 27 * 5000 = 137,500 ms. The empty file name
    // and the index tell a tile from a --png shot.
    if (!out.sheetFile.empty())
        for (int k = 0; k < kSheetTiles; ++k)
            out.shots.push_back({(kSheetFirstMs + k * kSheetEveryMs) * 1000LL, "", k});
    // Shots of equal time keep their order, so a --png comes before a sheet tile of the same
    // moment.
    std::stable_sort(out.shots.begin(), out.shots.end(),
                     [](const Shot& a, const Shot& b) { return a.atUs < b.atUs; });
    const Format* f = out.videoFile.empty() ? nullptr : formatFor(out.videoFile, OutputKind::Video);
    const bool gif = f && f->palette;
    if (out.fps == 0) out.fps = gif ? 25 : 60; // GIF delays are in 1/100 s: 25 fps is exact
    // A video sets the scale for the whole run: --png alone gets 1, but beside an .mp4 it gets 4.
    if (out.scale == 0) out.scale = gif ? 2 : out.videoFile.empty() ? 1 : 4;
    // Has to follow the line above: with the scale still 0 the picture would count as 0x0 and no
    // canvas would be too small.
    error = checkCanvas(out);
    return error.empty();
}

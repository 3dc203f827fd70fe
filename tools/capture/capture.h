// capture: the pieces of the capture tool, which renders the demo at a virtual clock.
//
// Frames run from virtual time 0 at a fixed rate: frame n stands for time
// n / fps exactly and is drawn by the demo's own frame function with the
// clock at floor(n * 1000 / fps) ms. The frame "at" a time T is the last n
// with n / fps <= T (at 60 fps, T = 2.016 s still gets frame 120, since
// frame 121 stands for 2.01666... s). The demo ends after the
// first frame of tick 282 (141 s); a time past that gets the final frame.
//
// A range --from A --to B holds the frames that start in [A, B): the first
// is the frame at A, the last the one before B (or the final frame). The
// frames before A are still drawn, unseen, so that each one is what the demo
// shows at that time.
//
// Every file is written under a temporary name beside its target and renamed
// only when complete (safe_file.cpp); ffmpeg is started with an argument
// vector, never through a shell, and never outlives capture (ffmpeg.cpp).
#ifndef CAPTURE_H
#define CAPTURE_H

#include <SDL.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "font.h"

// --- options (options.cpp) ---------------------------------------------------
struct Shot {
    long long atUs;   // virtual time in microseconds
    std::string file; // PNG to write, or empty for a contact-sheet tile
    int tile;         // index on the contact sheet, or -1
};

struct CaptureOptions {
    int fps = 0;   // 0: the output's own default (60, or 25 for a GIF)
    int scale = 0; // 0: the output's own default (4 for video, 2 for a GIF, 1 for PNG)
    int canvasW = 0, canvasH = 0; // 0: the scaled picture's own size, no margins
    long long fromUs = 0;
    long long toUs = -1; // -1: to the end of the show
    bool haveFrom = false, haveTo = false;
    std::vector<Shot> shots; // sorted by time, stable
    std::string videoFile;
    std::string framesDir;
    std::string audioFile;
    std::string sheetFile;
    bool help = false;
};

// The name the tool was started by, argv[0]'s base name: "capture" in the run
// folder, "zorvane-capture" installed (also when argv[0] is missing or empty).
void setCaptureName(const char* argv0);
const char* captureName();

std::string captureUsage();       // "usage: NAME [--video FILE] ...", two lines
extern const char kCaptureHelp[]; // what each option does, after the usage line
// Fills `out` from the arguments; false with a one-line reason in `error`.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& out, std::string& error);

// Where a picture of `picture` pixels starts on a canvas of `canvas`: centred,
// the odd pixel of the margins after it. With evenOnly the start is rounded
// down to even, as a yuv420p frame shares each colour between pixel pairs: a
// picture at an odd start would bleed its edge colour into the margin.
int canvasOffset(int canvas, int picture, bool evenOnly);

// --- output formats (formats.cpp) --------------------------------------------
enum class OutputKind { Video, Audio };

struct Format {
    const char* ext;     // lower case, with the dot
    OutputKind kind;
    const char* muxer;   // ffmpeg's -f
    const char* label;   // what the final line says it is
    bool lossless;       // the frames go in as RGB and come out exactly
    bool palette;        // an animated GIF: one palette for the clip, no sound
    bool yuv420;         // colour in pixel pairs: the canvas and its margins must be even
};

// What `frames` of a lossless video at `scale` will cost in size and processor
// time, and what --scale 1 would cost instead, in one line; empty at scale 1.
std::string losslessCostNote(int scale, long long frames, int fps);

// The format named by the file's extension (any case) for that kind, or null.
const Format* formatFor(const std::string& file, OutputKind kind);
// "'.avi' is not a video format: use .mp4, .webm, .mkv or .gif"
std::string unknownFormatReason(const std::string& file, OutputKind kind);

// The sound as the demo plays it: the music file at volume/128, the linear
// fade of fadeMs from fadeStartMs, silence after; cut to [fromUs, toUs).
struct SoundCut {
    int volume;
    Uint32 fadeStartMs;
    long long fromUs, toUs;
};
extern const char kMusicFile[];

// ffmpeg's arguments after the program name. A video reads raw rgb24
// 320x240 frames from its standard input; the music is added when haveMusic
// (otherwise a silent track), except in a GIF. With a canvas (canvasW and
// canvasH > 0) the scaled picture is centred on black in a frame of that size.
std::vector<std::string> videoArguments(const Format& f, const std::string& file, int fps, int scale,
                                        const SoundCut& sound, bool haveMusic, int canvasW = 0, int canvasH = 0);
std::vector<std::string> audioArguments(const Format& f, const std::string& file, const SoundCut& sound);

// --- ffmpeg without a shell (ffmpeg.cpp) --------------------------------------
struct Ffmpeg {
    pid_t pid = -1;
    int input = -1; // its standard input, when it reads frames
};

bool ffmpegOnPath();
extern const char kNoFfmpeg[];
// Starts the ffmpeg on PATH with `args`; with `frames` its standard input is
// a pipe we write, otherwise /dev/null. The kernel kills it if capture dies
// first, however capture dies.
bool ffmpegStart(Ffmpeg& ff, const std::vector<std::string>& args, bool frames, std::string& error);
bool ffmpegWrite(Ffmpeg& ff, const void* data, size_t size);
// Closes its input, waits for it; false with the reason when it failed.
bool ffmpegFinish(Ffmpeg& ff, std::string& error);

// --- files written safely (safe_file.cpp) -------------------------------------
// A file is made under a hidden temporary name in its folder and renamed over
// the target only once complete. Only a regular file or a new name is a
// target: a symbolic link is followed to the file it names (or would make),
// and anything else (a folder, device, FIFO or socket, also behind a link) is
// refused, never opened or replaced.
struct SafeFile {
    std::string target; // as named
    std::string path;   // where it is written: the target, or where its symbolic links lead
    std::string temp;   // empty once committed or abandoned
    std::string key;    // the same for every spelling of one place
};

// Checks that the target's folder exists and can be written and that the
// target is a regular file or a new name, and reserves the temporary name
// (cut to the folder's name limit). With clearStale, part files of this name
// left by capture runs that no longer live are removed first. False with one line.
bool safeFileReserve(SafeFile& f, const std::string& target, std::string& error, bool clearStale = true);
// Renames the complete file over the target, unless the target has meanwhile become something else than a file.
bool safeFileCommit(SafeFile& f, std::string& error);
void safeFileAbandon(SafeFile& f);
// The target's kind and key alone, nothing reserved: for the frames of --frames.
bool safeFileCheck(const std::string& target, std::string& key, std::string& error);
// The folder's device and inode, then the name ("dir/" gives the folder's part alone).
std::string safeFileKey(const std::string& path);
// For --frames: the folder exists (or is made, its parent existing) and can
// be written; part files of frames left by dead capture runs are removed.
bool framesDirReady(const std::string& dir, std::string& error);
long long fileSize(const std::string& path);
// "55.3 MB"
std::string sizeText(long long bytes);

// --- each output at a place of its own (targets.cpp) -------------------------
struct Named {
    std::string key;    // SafeFile::key
    std::string target; // as the user wrote it
    const char* option; // "--png"
};

// False with one line when two outputs name one place, however spelt: only the last one written would stay.
bool namedOnce(const std::vector<Named>& named, std::string& error);
// The frames [first, last] of --frames into dir: none named by another
// output, each a regular file or a new name. False with one line.
bool framesFree(const std::string& dir, long long first, long long last, const std::vector<Named>& named,
                std::string& error);
// "frame_000600.png"
std::string frameName(long long n);

// --- pixels (pixels.cpp) ------------------------------------------------------
// The screen's pixels as rgb24 rows, through a table filled once from
// SDL_GetRGB for every 16-bit value: the same colours as the PNG writer.
class RgbConverter {
public:
    explicit RgbConverter(const SDL_PixelFormat* format);
    void convert(SDL_Surface* frame, Uint8* rgb) const; // rgb holds w * h * 3 bytes
private:
    std::vector<Uint32> table_; // 0x00RRGGBB per 16-bit value; empty for other depths
};

// --- progress (progress.cpp) --------------------------------------------------
class Progress {
public:
    // On a terminal one updating line with a bar; otherwise a line every 10 %.
    Progress(long long totalFrames, int fps, bool terminal);
    void update(long long framesDone);
    void finish(); // leaves the terminal line clean
    double seconds() const; // since the range's first frame
private:
    long long total_;
    int fps_;
    bool terminal_;
    int lastTenth_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
    bool drawn_ = false;
};

// --- contact sheet (sheet.cpp) -----------------------------------------------
// Half-way through each 5 s: clear of the black ticks 0 and 240, and of the
// whole seconds, where the bob trails deliberately skip a frame.
constexpr int kSheetFirstMs = 2500;
constexpr int kSheetEveryMs = 5000;
constexpr int kSheetTiles = 28; // 2.5 s to 137.5 s

// A black sheet of `tiles` frames of the screen's size and format, with a label strip under each.
SDL_Surface* sheetCreate(const SDL_Surface* screen, int tiles);
// Copies the frame into tile `index` and writes its time under it.
void sheetPlace(SDL_Surface* sheet, int index, SDL_Surface* frame, const Font* font, Uint32 ms);

#endif

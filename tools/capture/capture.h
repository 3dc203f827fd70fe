// capture: the pieces of the capture tool, which renders the demo at a virtual clock.
//
// Frames run from virtual time 0 at a fixed rate: frame n stands for time
// n / fps exactly and is drawn by the demo's own frame function with the
// clock at floor(n * 1000 / fps) ms. The frame "at" a time T is the last n
// with n / fps <= T (at 60 fps, T = 2.016 s still gets frame 120, since
// frame 121 stands for 2.01666... s). The demo ends after the
// first frame of tick 282 (141 s); a time past that gets the final frame.
#ifndef CAPTURE_H
#define CAPTURE_H

#include <SDL.h>

#include <cstdio>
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
    int fps = 60;
    int scale = 0; // 0: 3 for video, 1 for pictures
    std::vector<Shot> shots; // sorted by time, stable
    std::string videoFile;
    std::string sheetFile;
    bool help = false;
};

extern const char kCaptureUsageLine[];
extern const char kCaptureHelp[]; // what each option does, after the usage line
// Fills `out` from the arguments; false with a one-line reason in `error`.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& out, std::string& error);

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

// --- video through ffmpeg (video.cpp) ----------------------------------------
struct VideoOut {
    FILE* pipe = nullptr;
    std::vector<Uint8> rgb; // one frame, rgb24
};

// Starts ffmpeg reading raw frames of the screen's size, scaled up with
// nearest neighbour, muxed with the music as the demo plays it: quick5.ogg at
// volume/128 fading out over 2 s from fadeStartMs, then silence.
bool videoOpen(VideoOut& out, const std::string& file, int fps, int scale, int volume,
               Uint32 fadeStartMs, std::string& error);
bool videoWrite(VideoOut& out, SDL_Surface* frame);
bool videoClose(VideoOut& out, std::string& error);

#endif

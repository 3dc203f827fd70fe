// Helpers for the effect suites: a virtual clock, a working folder holding gfx/bob1.bmp, surface bytes.
#ifndef EFFECTS_TEST_UTIL_H
#define EFFECTS_TEST_UTIL_H

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bob_trails.h"
#include "gfx.h"
#include "test_support.h"

// Installs a virtual millisecond clock for its lifetime; set() moves it.
class VirtualClock {
public:
    explicit VirtualClock(Uint32 start = 1) {
        now() = start;
        gfxSetClockSource(&read);
    }
    ~VirtualClock() { gfxSetClockSource(nullptr); }
    void set(Uint32 ms) { now() = ms; }

private:
    static Uint32& now() {
        static Uint32 ms = 0; // global: the clock source is a plain function
        return ms;
    }
    static Uint32 read() { return now(); }
};

// Makes folder the working directory for its lifetime (assets are read relative to it).
class WorkingDir {
public:
    explicit WorkingDir(const std::string& folder) {
        char buf[4096];
        previous_ = getcwd(buf, sizeof buf) ? buf : ".";
        entered_ = chdir(folder.c_str()) == 0;
    }
    ~WorkingDir() {
        if (chdir(previous_.c_str()) != 0) perror("chdir back");
    }
    bool entered() const { return entered_; }

private:
    std::string previous_;
    bool entered_ = false;
};

constexpr Uint32 kGreen = 0x00FF00; // the bob's transparent colour, as 0xRRGGBB

// A fresh folder below tempDir() named name, with gfx/bob1.bmp holding a
// 24-bit w x h image of rgb (0xRRGGBB, top row first).
inline std::string bobFolder(const std::string& name, int w, int h, const std::vector<Uint32>& rgb) {
    const std::string folder = tempDir() + "/" + name;
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/gfx");
    std::vector<uint32_t> pixels(rgb.begin(), rgb.end());
    writeTestBmp24(folder + "/gfx/bob1.bmp", w, h, pixels);
    return folder;
}

// The small bob of the suites: 6 x 5, no symmetry, green around a shape of
// red, white and blue (R red, W white, B blue, . green).
//   .RR...
//   RWWR..
//   RWWWR.
//   .RRRRB
//   ....BB
inline std::vector<Uint32> smallBobPixels() {
    const char* rows[] = {".RR...", "RWWR..", "RWWWR.", ".RRRRB", "....BB"};
    std::vector<Uint32> rgb;
    for (const char* row : rows)
        for (const char* c = row; *c; ++c)
            rgb.push_back(*c == 'R' ? 0xFF0000u : *c == 'W' ? 0xFFFFFFu : *c == 'B' ? 0x0000FFu : kGreen);
    return rgb;
}
constexpr int kSmallBobW = 6, kSmallBobH = 5;

// The bob surfaces are never freed by the effect; tests free them.
inline void releaseBobs(BobTrails& t) {
    for (Bob& b : t.bob) {
        SDL_FreeSurface(b.keyed);
        SDL_FreeSurface(b.raw);
        b.keyed = b.raw = nullptr;
    }
}

// A 320x240 software surface in the display's pixel format (as the demo's screen).
inline SurfacePtr makeScreenSurface() {
    const SDL_PixelFormat* f = testScreen()->format;
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, f->BitsPerPixel, f->Rmask, f->Gmask,
                                           f->Bmask, f->Amask));
}

// The visible bytes of a surface, row after row, without the pitch padding.
inline std::vector<Uint8> surfaceBytes(SDL_Surface* s) {
    std::vector<Uint8> out;
    const int rowBytes = s->w * s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

#endif

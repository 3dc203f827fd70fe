// Test helpers: the dummy SDL video mode, owned surfaces, and tiny BMP files written on the spot.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Starts SDL's video (dummy driver under ctest) with the demo's 320x240
// 16-bit screen, once per process; returns the screen.
SDL_Surface* testScreen();

// A software surface with SDL's default masks for the depth (8 bits gets a palette).
SurfacePtr makeSurface(int w, int h, int bitsPerPixel);
// A 32-bit surface laid out as 0x00RRGGBB.
SurfacePtr makeRgb32(int w, int h);

// A folder of its own below the system's temporary folder, removed when the process ends.
std::string tempDir();

// BMP files for loader tests: rgb holds w*h colours as 0xRRGGBB, top row first.
bool writeTestBmp24(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb);
bool writeTestBmp16(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb); // 5-6-5
bool writeTestBmp8(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb);  // palette of the distinct colours

#endif

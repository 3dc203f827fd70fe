// assetgen: writes every asset file of the demo from code, the same bytes on every run.
#ifndef ASSETGEN_H
#define ASSETGEN_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};
bool operator==(Rgb a, Rgb b);

// A plain 24-bit picture, row-major from the top.
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill);
    Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    Rgb at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void set(int x, int y, Rgb c) { if (inside(x, y)) at(x, y) = c; }
};

// Writes an uncompressed 24-bit BMP (bottom-up rows padded to 4 bytes).
bool writeBmp24(const std::string& path, const Canvas& c);
bool writeText(const std::string& path, const std::string& text);

// Each writer takes the run folder and writes its files below it; false with
// a message on stderr when a file cannot be written.
bool writeFonts(const std::string& dir);       // gfx/lfont.bmp, gfx/bfont.bmp
bool writeImages(const std::string& dir);      // gfx/zorvane.bmp, gfx/zar.bmp, gfx/bob1.bmp
bool writeFirePalette(const std::string& dir); // data/fire_palette.txt
bool writeMusic(const std::string& dir);       // quick5.ogg
// The icon as a size x size RGBA PNG (a multiple of 64: the letter's pixels
// stay whole squares): 128 for the desktop, 192 and 512 for the web page's manifest.
bool writeIcon(const std::string& path, int size);

#endif

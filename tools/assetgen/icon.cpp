// The desktop icon: the logo's leaning Z, doubled, on a dark rounded tile; a 128x128 RGBA PNG.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assetgen.h"
#include "draw.h"
#include "images.h"

namespace {

constexpr int kSize = 128;   // pixels: the hicolor 128x128 slot
constexpr double kRadius = 22; // the tile's corners
constexpr int kZoom = 2;     // the letter's pixels, doubled: still pixel art
constexpr int kSamples = 4;

struct Rgba {
    uint8_t r, g, b, a;
};

bool inTile(double x, double y) {
    const double cx = std::min(std::max(x, kRadius), kSize - kRadius);
    const double cy = std::min(std::max(y, kRadius), kSize - kRadius);
    return std::hypot(x - cx, y - cy) <= kRadius;
}

std::vector<Rgba> drawIcon() {
    // Night purple at the top to near black: the logo's extrusion and rim colours.
    const std::vector<ColourStop> sky = {{0, {70, 30, 110}}, {kSize - 1, {14, 8, 40}}};
    std::vector<Rgba> px(kSize * kSize, Rgba{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int cover = coverage(inTile, x, y, kSamples);
            const Rgb c = rampColour(sky, y);
            px[y * kSize + x] = {c.r, c.g, c.b, static_cast<uint8_t>(cover * 255 / (kSamples * kSamples))};
        }
    const Canvas z = titleLetters(0, 1);
    const int x0 = (kSize - z.w * kZoom) / 2, y0 = (kSize - z.h * kZoom) / 2;
    for (int y = 0; y < z.h * kZoom; ++y)
        for (int x = 0; x < z.w * kZoom; ++x) {
            const Rgb c = z.at(x / kZoom, y / kZoom);
            if (c == Rgb{0, 0, 0}) continue; // the logo's background
            const int ix = x0 + x, iy = y0 + y;
            if (ix >= 0 && iy >= 0 && ix < kSize && iy < kSize) px[iy * kSize + ix] = {c.r, c.g, c.b, 255};
        }
    return px;
}

} // namespace

bool writeIcon(const std::string& path) {
    const std::vector<Rgba> px = drawIcon(); // made before setjmp: a longjmp skips no destructor
    FILE* const volatile f = std::fopen(path.c_str(), "wb"); // volatile: read again after a longjmp
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        std::fprintf(stderr, "assetgen: libpng failed writing %s\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info); // no time chunk: the same bytes on every build
    for (int y = 0; y < kSize; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&px[static_cast<size_t>(y) * kSize]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) == 0) return true;
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
}

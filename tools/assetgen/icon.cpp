// The icon: the logo's leaning Z on a dark rounded tile, an RGBA PNG; 128 pixels for the desktop, 192 and 512 for the web page.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assetgen.h"
#include "draw.h"
#include "images.h"

namespace {

// Everything scales with the size from the 128-pixel design: corners of 22
// pixels there, and the letter's pixels doubled (a whole factor at every size:
// still pixel art).
constexpr int kDesignSize = 128;
constexpr double kDesignRadius = 22;
constexpr int kDesignZoom = 2;
constexpr int kSamples = 4;

struct Rgba {
    uint8_t r, g, b, a;
};

std::vector<Rgba> drawIcon(int size) {
    const double radius = kDesignRadius * size / kDesignSize;
    const int zoom = kDesignZoom * size / kDesignSize;
    const auto inTile = [size, radius](double x, double y) {
        const double cx = std::min(std::max(x, radius), size - radius);
        const double cy = std::min(std::max(y, radius), size - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
    // Night purple at the top to near black: the logo's extrusion and rim colours.
    const std::vector<ColourStop> sky = {{0, {70, 30, 110}}, {size - 1, {14, 8, 40}}};
    std::vector<Rgba> px(static_cast<size_t>(size) * size, Rgba{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int cover = coverage(inTile, x, y, kSamples);
            const Rgb c = rampColour(sky, y);
            px[static_cast<size_t>(y) * size + x] = {c.r, c.g, c.b,
                                                     static_cast<uint8_t>(cover * 255 / (kSamples * kSamples))};
        }
    const Canvas z = titleLetters(0, 1);
    const int x0 = (size - z.w * zoom) / 2, y0 = (size - z.h * zoom) / 2;
    for (int y = 0; y < z.h * zoom; ++y)
        for (int x = 0; x < z.w * zoom; ++x) {
            const Rgb c = z.at(x / zoom, y / zoom);
            if (c == Rgb{0, 0, 0}) continue; // the logo's background
            const int ix = x0 + x, iy = y0 + y;
            if (ix >= 0 && iy >= 0 && ix < size && iy < size)
                px[static_cast<size_t>(iy) * size + ix] = {c.r, c.g, c.b, 255};
        }
    return px;
}

} // namespace

bool writeIcon(const std::string& path, int size) {
    const std::vector<Rgba> px = drawIcon(size); // made before setjmp: a longjmp skips no destructor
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
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info); // no time chunk: the same bytes on every build
    for (int y = 0; y < size; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&px[static_cast<size_t>(y) * size]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) == 0) return true;
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
}

// png_read: a PNG file or a surface as 8-bit RGB rows, so frames compare with stored pictures.
#ifndef PNG_READ_H
#define PNG_READ_H

#include <SDL.h>
#include <png.h>

#include <string>
#include <vector>

#include "gfx.h"

struct RgbImage {
    int w = 0, h = 0;
    std::vector<Uint8> rgb; // w * h * 3, top row first
};

// False for a file that is missing or not a PNG.
inline bool pngReadRgb(const std::string& path, RgbImage& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<Uint8> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    return true;
}

// The colours as the PNG writer stores them (SDL_GetRGB of each pixel).
inline RgbImage surfaceRgb(SDL_Surface* s) {
    RgbImage out{s->w, s->h, std::vector<Uint8>(static_cast<size_t>(s->w) * s->h * 3)};
    Uint8* p = out.rgb.data();
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x, p += 3) SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &p[0], &p[1], &p[2]);
    return out;
}

#endif

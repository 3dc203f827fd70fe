// PNG output through libpng: each pixel read with SDL_GetRGB, rows repeated for the scale.
#include "png_write.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "gfx.h"

bool pngWriteSurface(SDL_Surface* s, const char* path, int scale) {
    if (!s || scale < 1 || s->w <= 0 || s->h <= 0) {
        SDL_SetError("nothing to write to %s", path);
        return false;
    }
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        SDL_SetError("cannot open %s for writing", path);
        return false;
    }
    const int w = s->w * scale;
    const int h = s->h * scale;
    // Made before setjmp, so that a longjmp from libpng skips no destructor.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        SDL_SetError("libpng failed writing %s", path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    gfxLockIfNeeded(s);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
            for (int k = 0; k < scale; ++k) {
                png_byte* p = &row[(static_cast<size_t>(x) * scale + k) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
        for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
    }
    gfxUnlockIfNeeded(s);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

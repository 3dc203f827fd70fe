// PNG output through libpng: each pixel read with SDL_GetRGB, rows repeated for the scale.
#include "png_write.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "gfx.h"

namespace {
// libpng's reason for giving up, kept for SDL_SetError after the longjmp.
struct PngFailure {
    char cause[160] = "";
};

// A failed fwrite reaches libpng's default writer as "Write Error": errno
// still holds the real cause then, which is what the user needs to read.
void onPngError(png_structp png, png_const_charp message) {
    const int cause = errno;
    PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    const bool io = std::strcmp(message, "Write Error") == 0 && cause != 0;
    std::snprintf(failure->cause, sizeof failure->cause, "%s", io ? std::strerror(cause) : message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {} // a library does not print
} // namespace

bool pngWriteStream(SDL_Surface* s, FILE* file, int scale, int canvasW, int canvasH) {
    if (!s || !file || scale < 1 || s->w <= 0 || s->h <= 0) {
        SDL_SetError("nothing to write");
        return false;
    }
    const int w = canvasW > 0 ? canvasW : s->w * scale;
    const int h = canvasH > 0 ? canvasH : s->h * scale;
    if (w < s->w * scale || h < s->h * scale) {
        SDL_SetError("the canvas %dx%d is smaller than the picture %dx%d", w, h, s->w * scale, s->h * scale);
        return false;
    }
    const int left = (w - s->w * scale) / 2, top = (h - s->h * scale) / 2;
    const int bottom = h - top - s->h * scale;
    // Made before setjmp, so that a longjmp from libpng skips no destructor.
    // The margins stay black: only the picture's columns are written below.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3, 0);
    const std::vector<png_byte> black(row);
    PngFailure failure;
    volatile bool locked = false; // changed after setjmp, read after its longjmp
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (locked) gfxUnlockIfNeeded(s);
        SDL_SetError("%s", failure.cause[0] ? failure.cause : "libpng could not start");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < top; ++y) png_write_row(png, black.data());
    gfxLockIfNeeded(s);
    locked = true;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
            for (int k = 0; k < scale; ++k) {
                png_byte* p = &row[(static_cast<size_t>(left) + static_cast<size_t>(x) * scale + k) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
        for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
    }
    gfxUnlockIfNeeded(s);
    locked = false;
    for (int y = 0; y < bottom; ++y) png_write_row(png, black.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        SDL_SetError("%s", std::strerror(errno));
        return false;
    }
    return true;
}

bool pngWriteSurface(SDL_Surface* s, const char* path, int scale) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        SDL_SetError("cannot open %s for writing: %s", path, std::strerror(errno));
        return false;
    }
    bool ok = pngWriteStream(s, file, scale);
    if (!ok) {
        const std::string cause = SDL_GetError();
        SDL_SetError("cannot write %s: %s", path, cause.c_str());
    }
    if (std::fclose(file) != 0 && ok) {
        SDL_SetError("cannot write %s: %s", path, std::strerror(errno));
        ok = false;
    }
    return ok;
}

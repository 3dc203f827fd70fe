// Fuzz input: a font image (display format and the file's own), measured and drawn at fuzzed pens.
//
// Layout: pen x, y (int32 each), destination width and height (one byte
// each), text length n (one byte), n bytes of text, then the BMP file.
#include <string>

#include "font.h"
#include "fuzz_inputs.h"
#include "gfx.h"

namespace {

void measureAndDraw(SDL_Surface* image, SDL_Surface* dest, int x, int y, const std::string& text) {
    Font* font = fontLoad(image);
    if (!font) {
        SDL_FreeSurface(image);
        return;
    }
    fontTextWidth(font, text.c_str());
    fontTextHeight(font);
    fontPutString(dest, font, x, y, text.c_str());
    fontPutCentered(dest, font, y, text.c_str());
    fontFree(font);
}

} // namespace

int fuzzFont(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const int x = in.take<int32_t>(), y = in.take<int32_t>();
    const int w = in.take<uint8_t>(), h = in.take<uint8_t>();
    const size_t n = in.take<uint8_t>();
    const std::string text(reinterpret_cast<const char*>(in.rest()), n < in.left() ? n : in.left());
    in.skip(n);
    const char* path = fuzzFile(in.rest(), in.left());

    SDL_Surface* dest = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
    if (!dest) return 0;
    measureAndDraw(gfxLoadImage(path), dest, x, y, text);
    measureAndDraw(gfxLoadBMP(path), dest, x, y, text); // 1-, 3- and 4-byte pixels too
    SDL_FreeSurface(dest);
    return 0;
}

// The contact sheet: frames side by side in rows, each with its time written under it.
#include <string>

#include "capture.h"
#include "gfx.h"

constexpr int kColumns = 7;
constexpr int kGap = 4;    // black pixels between tiles and around the sheet
constexpr int kLabel = 16; // rows under each tile for its time

static int tileW(const SDL_Surface* screen) { return screen->w + kGap; }
static int tileH(const SDL_Surface* screen) { return screen->h + kLabel + kGap; }

SDL_Surface* sheetCreate(const SDL_Surface* screen, int tiles) {
    if (tiles < 1) return nullptr;
    const int rows = (tiles + kColumns - 1) / kColumns;
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* sheet =
        SDL_CreateRGBSurface(SDL_SWSURFACE, kGap + kColumns * tileW(screen), kGap + rows * tileH(screen),
                             f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (sheet) SDL_FillRect(sheet, nullptr, 0);
    return sheet;
}

void sheetPlace(SDL_Surface* sheet, int index, SDL_Surface* frame, const Font* font, Uint32 ms) {
    const int x = kGap + (index % kColumns) * tileW(frame);
    const int y = kGap + (index / kColumns) * tileH(frame);
    gfxBlitAt(frame, sheet, x, y);
    std::string label = std::to_string(ms / 1000);
    if (ms % 1000) label += "." + std::to_string(ms % 1000 / 100);
    label += " s";
    if (font) fontPutString(sheet, font, x + 2, y + frame->h + 2, label.c_str());
}

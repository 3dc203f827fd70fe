// gallery: every toolkit operation applied to one of the demo's images, laid out on one PNG sheet.
//
//   cd build/run && ../tools/gallery/gallery [gfx/zorvane.bmp] [gallery.png]
//
// Runs headless (SDL's dummy video driver unless another is chosen). Labels
// use the small font gfx/lfont.bmp when it is there.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "font.h"
#include "gfx.h"
#include "png_write.h"

namespace {

constexpr int kSheetWidth = 1060; // pixels; tiles flow left to right, then wrap
constexpr int kGap = 12;          // between tiles, and round the sheet
constexpr int kLabelHeight = 14;  // room under each tile for its label

struct Tile {
    const char* label;
    SDL_Surface* surface; // owned by the sheet's list
};

SDL_Surface* copyOf(SDL_Surface* s) { return SDL_ConvertSurface(s, s->format, SDL_SWSURFACE); }

// The filters work in place, so each gets its own copy.
SDL_Surface* filtered(SDL_Surface* src, const std::function<void(SDL_Surface*)>& filter) {
    SDL_Surface* c = copyOf(src);
    if (c) filter(c);
    return c;
}

// A fan of lines from a point below the left edge to points along the top
// and past the right edge, mapped and raw writers by turns.
void drawFan(SDL_Surface* s) {
    const int fromX = -20, fromY = s->h + 15;
    for (int i = 0; i <= 12; ++i) {
        const int toX = i * (s->w + 60) / 12, toY = i % 2 ? -10 : 4;
        if (i % 2)
            gfxDrawLine(s, fromX, fromY, toX, toY, 255, 255, 0);
        else
            gfxDrawLineRaw(s, fromX, fromY, toX, toY, gfxMapRGB(s, 0, 255, 255));
    }
}

// Rings about the middle, the outer ones larger than the image, and one
// circle whose centre lies off the left edge.
void drawRings(SDL_Surface* s) {
    for (int r = 4; r < s->w / 2 + 20; r += 9)
        gfxDrawCircle(s, r, s->w / 2, s->h / 2, 255, 64 + r % 192, 64);
    gfxDrawCircleRaw(s, s->h, -s->h / 2, s->h / 2, gfxMapRGB(s, 255, 255, 255));
}

std::vector<Tile> makeTiles(SDL_Surface* img) {
    const Uint32 black = gfxMapRGB(img, 0, 0, 0), navy = gfxMapRGB(img, 0, 0, 128);
    std::vector<Tile> t = {
        {"original", copyOf(img)},
        {"lines", filtered(img, drawFan)},
        {"circles", filtered(img, drawRings)},
        {"invert", filtered(img, [](SDL_Surface* s) { gfxInvert(s); })},
        {"divide 2", filtered(img, [](SDL_Surface* s) { gfxDivide(s, 2); })},
        {"multiply 3", filtered(img, [](SDL_Surface* s) { gfxMultiply(s, 3); })},
        {"greyscale", filtered(img, [](SDL_Surface* s) { gfxGreyscale(s); })},
        {"channel 0", filtered(img, [](SDL_Surface* s) { gfxChannelFilter(s, 0); })},
        {"channel 1", filtered(img, [](SDL_Surface* s) { gfxChannelFilter(s, 1); })},
        {"channel 2", filtered(img, [](SDL_Surface* s) { gfxChannelFilter(s, 2); })},
        {"black to navy", filtered(img, [&](SDL_Surface* s) { gfxReplaceColor(s, black, navy); })},
        {"mirror 4", gfxMirror(img, 4)},
        {"mirror 3", gfxMirror(img, 3)},
        {"crop 40,10 120x60", gfxCrop(img, 40, 10, 120, 60)},
        {"crop -30,-10 100x40", gfxCrop(img, -30, -10, 100, 40)},
    };
    static const struct {
        const char* label;
        int degrees;
    } turns[] = {{"rotate 10", 10},   {"rotate 30", 30},   {"rotate 45", 45},   {"rotate 89", 89},
                 {"rotate 90", 90},   {"rotate 135", 135}, {"rotate 180", 180}, {"rotate 250", 250},
                 {"rotate -45", -45}};
    for (const auto& turn : turns) t.push_back({turn.label, gfxRotate(img, turn.degrees)});
    // The demo's keyed images hide pure green; so do the rotation's background and pin-holes.
    SDL_Surface* keyed = gfxRotate(img, 30);
    if (keyed) SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, gfxMapRGB(keyed, 0, 255, 0));
    t.push_back({"rotate 30, green keyed", keyed});
    return t;
}

// Places the tiles in rows; returns the sheet's height.
int layout(const std::vector<Tile>& tiles, std::vector<SDL_Rect>& at) {
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Tile& tile : tiles) {
        const int w = tile.surface ? tile.surface->w : 0, h = tile.surface ? tile.surface->h : 0;
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kLabelHeight + kGap;
            rowHeight = 0;
        }
        at.push_back({static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0});
        x += std::max(w, 100) + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    return y + rowHeight + kLabelHeight + kGap;
}

// Makes the folders above a file, as `mkdir -p` would; false when one cannot be made.
bool makeParentFolders(const std::string& file) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* imagePath = argc > 1 ? argv[1] : "gfx/zorvane.bmp";
    const char* sheetPath = argc > 2 ? argv[2] : "gallery.png";
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE)) {
        std::fprintf(stderr, "gallery: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* img = gfxLoadImage(imagePath);
    if (!img) {
        std::fprintf(stderr, "gallery: couldn't load %s: %s\n", imagePath, SDL_GetError());
        SDL_Quit();
        return 1;
    }
    Font* font = fontLoad(gfxLoadImage("gfx/lfont.bmp")); // labels are optional

    std::vector<Tile> tiles = makeTiles(img);
    std::vector<SDL_Rect> at;
    const int height = layout(tiles, at);
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, kSheetWidth, height, 32, 0, 0, 0, 0);
    bool ok = sheet != nullptr;
    if (ok) {
        gfxFill(sheet, 48, 52, 64); // slate: neither the black nor the green of the results
        for (size_t i = 0; i < tiles.size(); ++i) {
            SDL_Surface* s = tiles[i].surface;
            if (s) gfxBlitAt(s, sheet, at[i].x, at[i].y);
            if (font)
                fontPutString(sheet, font, at[i].x, at[i].y + (s ? s->h : 0) + 2, tiles[i].label);
        }
        ok = makeParentFolders(sheetPath) && pngWriteSurface(sheet, sheetPath, 1);
    }
    if (ok)
        std::printf("gallery: %zu tiles of %s written to %s\n", tiles.size(), imagePath, sheetPath);
    else
        std::fprintf(stderr, "gallery: couldn't write %s: %s\n", sheetPath, SDL_GetError());

    for (Tile& tile : tiles) SDL_FreeSurface(tile.surface);
    SDL_FreeSurface(sheet);
    if (font) fontFree(font);
    SDL_FreeSurface(img);
    SDL_Quit();
    return ok ? 0 : 1;
}

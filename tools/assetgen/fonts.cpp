// Stand-in fonts until the real ones are drawn.
#include "assetgen.h"

static const Rgb kMagenta{255, 0, 255};

static bool placeholderFont(const std::string& path, int height) {
    const int glyphs = 90; // "!" to "z"
    Canvas c(glyphs * 12 + 1, height, Rgb{0, 0, 0});
    int x = 0;
    for (int k = 0; k < glyphs; ++k) {
        c.set(x, 0, kMagenta);
        const int w = 4 + k % 4;
        for (int gx = 1; gx < w; ++gx)
            for (int gy = 2; gy < height - 1; ++gy) c.set(x + gx, gy, Rgb{200, 200, 255});
        x += w + 1;
    }
    c.set(x, 0, kMagenta);
    Canvas trimmed(x + 1, height, Rgb{0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int i = 0; i <= x; ++i) trimmed.at(i, y) = c.at(i, y);
    return writeBmp24(path, trimmed);
}

bool writeFonts(const std::string& dir) {
    return placeholderFont(dir + "/gfx/lfont.bmp", 12) && placeholderFont(dir + "/gfx/bfont.bmp", 24);
}


// Stand-in images until the real ones are drawn.
#include "assetgen.h"

static const Rgb kGreen{0, 255, 0};

bool writeImages(const std::string& dir) {
    Canvas logo(200, 40, Rgb{0, 0, 0});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) logo.at(x, y) = Rgb{uint8_t(x), uint8_t(y * 6), 200};
    Canvas zar(32, 32, kGreen);
    Canvas bob(16, 16, kGreen);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 200) zar.at(x, y) = Rgb{255, 200, 0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 50) bob.at(x, y) = Rgb{255, 255, 255};
    return writeBmp24(dir + "/gfx/zorvane.bmp", logo) && writeBmp24(dir + "/gfx/zar.bmp", zar) &&
           writeBmp24(dir + "/gfx/bob1.bmp", bob);
}


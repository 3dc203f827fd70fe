// Stand-in fire palette until the real one is composed.
#include "assetgen.h"

bool writeFirePalette(const std::string& dir) {
    std::string text;
    for (int i = 0; i < 256; ++i) text += std::to_string((i >> 3) << 11) + "\n";
    return writeText(dir + "/data/fire_palette.txt", text);
}


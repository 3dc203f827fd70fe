// The fire palette file: one ready-made pixel value per line, heat 0 first.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fire.h"

namespace {

constexpr const char* kPalettePath = "data/fire_palette.txt";

// strtol's base-10 reading (blanks, sign, digits, then anything), saturated
// to 32 bits: long is 64 bits wide here and 32 on the handheld.
Sint32 paletteEntry(const std::string& line) {
    const long v = std::strtol(line.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return Sint32(v);
}

} // namespace

void FireEffect::loadPalette(SDL_Surface* t) {
    target = t; // whatever becomes of the file
    readPalette(kPalettePath);
}

bool FireEffect::readPalette(const char* path) {
    std::ifstream in(path);
    if (!in.is_open()) return false;
    std::string line;
    // The test comes before each pass, so a last line feed earns one more
    // pass: it reads nothing and stores 0 in the next entry.
    for (int k = 0; k < 256 && !in.eof() && !in.fail(); ++k) {
        std::getline(in, line); // empties line first, so a failed read gives ""
        palette[k] = paletteEntry(line);
    }
    return true;
}

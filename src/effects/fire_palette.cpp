// The fire palette file: one ready-made pixel value per line, heat 0 first.
#include "fire_palette.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fire.h"
#include "gfx.h"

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

// The stream a block at a time; -1 at its end, or at a read error.
class Bytes {
public:
    explicit Bytes(SDL_RWops* in) : in_(in) {}
    int next() {
        if (pos_ == len_) {
            len_ = SDL_RWread(in_, block_, 1, sizeof block_);
            pos_ = 0;
            if (len_ <= 0) {
                len_ = 0;
                return -1;
            }
        }
        return block_[pos_++];
    }

private:
    SDL_RWops* in_;
    Uint8 block_[512];
    int pos_ = 0, len_ = 0;
};

enum class Line { Ended, Last, TooLong };

// One line without its line feed, as std::getline reads it (emptied first).
Line readLine(Bytes& in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = in.next();
        if (c < 0) return Line::Last;
        if (c == '\n') return Line::Ended;
        if (line.size() == kPaletteMaxLineBytes) return Line::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

} // namespace

void readPaletteLines(SDL_RWops* in, Sint32* palette) {
    Bytes bytes(in);
    std::string line;
    line.reserve(kPaletteMaxLineBytes);
    for (int k = 0; k < 256; ++k) {
        const Line got = readLine(bytes, line);
        if (got == Line::TooLong) return;
        palette[k] = paletteEntry(line);
        if (got == Line::Last) return;
    }
}

void FireEffect::loadPalette(SDL_Surface* t) {
    target = t; // whatever becomes of the file
    readPalette(kPalettePath);
    prepareScales(); // at start-up, not in the show's frames
}

// Only a regular file is read: a FIFO would block, a device need never end.
bool FireEffect::readPalette(const char* path) {
    SDL_RWops* in = gfxOpenFile(path);
    if (!in) return false;
    readPaletteLines(in, palette);
    SDL_RWclose(in);
    return true;
}

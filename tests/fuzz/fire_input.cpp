// Fuzz input: palette text, fire steps with any preset or hand-set pair, and the other effects' fields.
//
// Layout: multiplier, divisor (int32 each), preset (int8), flags (one byte:
// 1 hand-set heats, 2 hand-set pair, 4 hand-set phases, 8 a large target, 16
// a bob-trail frame, the top three bits the bob count),
// target width and height (uint16 each), pixel size (one byte), steps (one
// byte), plasma corner x, y (int32 each), bob stamp index and corner (int32
// each), path index (int32), eight hand-set heat cells and eight plasma
// phase cells (uint32 cell, int32 value each), then the palette file's text.
#include <algorithm>
#include <iterator>

#include "bob_trails.h"
#include "fire.h"
#include "fire_palette.h"
#include "fuzz_inputs.h"
#include "gfx.h"
#include "plasma.h"

namespace {

// Large: one of each for the whole run, put back in a known state per input.
FireEffect fire;
PlasmaEffect plasma;
BobTrails trails;

constexpr int kDepths[] = {8, 16, 24, 32};

struct HandSet {
    Uint32 cell;
    Sint32 value;
};

void handSet(const HandSet (&cells)[8], Sint32* field, Uint32 count) {
    for (const HandSet& c : cells) field[c.cell % count] = c.value;
}

} // namespace

int fuzzFire(const uint8_t* data, size_t size) {
    static const bool tabled = (plasma.initTable(), true); // the pattern, once: it takes 19,200 sines
    (void)tabled;
    FuzzReader in(data, size);
    const Sint32 multiplier = in.take<int32_t>(), divisor = in.take<int32_t>();
    const int preset = in.take<int8_t>();
    const unsigned flags = in.take<uint8_t>();
    const bool large = flags & 8; // past the field's 320x240; small ones fuzz faster
    const int w = in.take<uint16_t>() % (large ? 330 : 40), h = in.take<uint16_t>() % (large ? 250 : 30);
    const int depth = kDepths[in.take<uint8_t>() % 4];
    const int steps = in.take<uint8_t>() % 4;
    const int plasmaX = in.take<int32_t>(), plasmaY = in.take<int32_t>();
    const int bobIndex = in.take<int32_t>(), bobX = in.take<int32_t>(), bobY = in.take<int32_t>();
    const int pathIndex = in.take<int32_t>();
    HandSet heat[8], phase[8];
    for (HandSet& c : heat) c = {in.take<uint32_t>(), in.take<int32_t>()};
    for (HandSet& c : phase) c = {in.take<uint32_t>(), in.take<int32_t>()};

    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0, 0, 0, 0);
    if (!target) return 0;

    std::fill(std::begin(fire.palette), std::end(fire.palette), 0); // as constructed
    fire.multiplier = 128;
    fire.divisor = 513;
    if (flags & 1) handSet(heat, fire.heat, FireEffect::kWidth * FireEffect::kHeight);
    SDL_RWops* text = SDL_RWFromConstMem(in.rest(), static_cast<int>(in.left()));
    if (text) {
        readPaletteLines(text, fire.palette);
        SDL_RWclose(text);
    }
    fire.target = target;
    fire.setPreset(preset);
    if (flags & 2) {
        fire.multiplier = multiplier;
        fire.divisor = divisor;
    }
    for (int k = 0; k < steps; ++k) fire.step();

    plasma.initPalette(target->format);
    if (flags & 4) {
        handSet(phase, plasma.phase, PlasmaEffect::kWidth * PlasmaEffect::kHeight);
        plasma.draw(target, plasmaX, plasmaY);
        plasma.initTable();
    } else {
        plasma.draw(target, plasmaX, plasmaY);
    }

    // The target stands in for the bob image: its pixels give the shape.
    trails.screen = target;
    trails.bob[0] = Bob(); // no shape runs left from an earlier surface at the same address
    trails.bob[0].raw = target;
    trails.bob[0].pathX[0] = bobX;
    trails.bob[0].pathY[0] = bobY;
    trails.pathIndex = pathIndex;
    trails.bobCount = flags >> 5;
    trails.stamp(bobIndex, bobX, bobY);
    if (flags & 16) { // each pass covers the whole 320x240 buffer: only now and then
        std::fill(std::begin(trails.age), std::end(trails.age), 255);
        trails.draw();
        trails.decay();
    }
    trails.bob[0].raw = nullptr;

    // Back to the constructed field for the next input: only the cells this
    // one could reach (clearing all 76,800 each time would halve the speed).
    for (int x = 0; x < std::min(w, FireEffect::kWidth); ++x)
        std::fill_n(fire.heat + x * FireEffect::kHeight, std::min(h, FireEffect::kHeight), 0);
    for (const HandSet& c : heat) fire.heat[c.cell % (FireEffect::kWidth * FireEffect::kHeight)] = 0;
    SDL_FreeSurface(target);
    return 0;
}

// The fire palette, data/fire_palette.txt: one 16-bit 5-6-5 pixel value per heat 0..255, a line each.
#include <string>

#include "assetgen.h"
#include "draw.h"

namespace {

// Most of the fire burns at low and middle heat, so the ramp spends little
// room on black and reaches a glowing red early; white is kept for the core.
const std::vector<ColourStop> kFireRamp = {
    {0, {0, 0, 0}},        {16, {0, 0, 0}},       {40, {100, 0, 0}},     {80, {224, 24, 0}},
    {110, {255, 80, 0}},   {140, {255, 140, 0}},  {170, {255, 185, 10}}, {200, {255, 230, 50}},
    {230, {255, 255, 150}}, {255, {255, 255, 255}}};

// RGB565: rrrrrggggggbbbbb. Each channel only grows along the ramp, so the values grow too.
unsigned rgb565(Rgb c) { return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3; }

} // namespace

bool writeFirePalette(const std::string& dir) {
    std::string text;
    for (int heat = 0; heat < 256; ++heat) text += std::to_string(rgb565(rampColour(kFireRamp, heat))) + "\n";
    return writeText(dir + "/data/fire_palette.txt", text);
}

// The fire palette, data/fire_palette.txt: one 16-bit 5-6-5 pixel value per heat 0..255, a line each.
#include <string>

#include "assetgen.h"
#include "draw.h"

namespace {

// The fire seldom gets hot: away from the seeded bottom row half of its
// visible cells stay below heat 45 and few pass 100. So the ramp leaves only
// the coldest cells black, is red by 45, orange by 85 and yellow by 140; the
// rest, up to white, is for the sparks at the base.
const std::vector<ColourStop> kFireRamp = {
    {0, {0, 0, 0}},       {8, {0, 0, 0}},         {24, {90, 0, 0}},        {45, {200, 20, 0}},
    {65, {255, 80, 0}},   {85, {255, 140, 0}},    {110, {255, 200, 20}},   {140, {255, 240, 80}},
    {190, {255, 255, 180}}, {255, {255, 255, 255}}};

// RGB565: rrrrrggggggbbbbb. Each channel only grows along the ramp, so the values grow too.
unsigned rgb565(Rgb c) { return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3; }

} // namespace

bool writeFirePalette(const std::string& dir) {
    std::string text;
    for (int heat = 0; heat < 256; ++heat) text += std::to_string(rgb565(rampColour(kFireRamp, heat))) + "\n";
    return writeText(dir + "/data/fire_palette.txt", text);
}

// column_draw on 16-bit surfaces: blocks of any place, size and stride, as gfxPutPixelRaw draws them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "column_draw.h"
#include "gfx.h"

namespace {

constexpr int kWidth = 40, kHeight = 250;

struct Block {
    int x0, y0, columns, rows, stride;
};

// The handheld stores two pixels a word from a word-aligned row start, eight
// columns in one store-multiple: so even and odd first columns, groups of
// eight with and without a remainder, single rows and columns, the effects'
// strides (120, 240) and another.
constexpr Block kBlocks[] = {
    {0, 0, 8, 240, 240}, {8, 3, 8, 5, 240},  {1, 0, 8, 7, 240},  {3, 2, 13, 9, 120}, {0, 0, 16, 120, 120},
    {2, 1, 2, 1, 240},   {5, 4, 1, 3, 120},  {4, 0, 11, 6, 37},  {0, 1, 9, 0, 240},  {6, 9, 34, 31, 240},
    {7, 0, 24, 2, 120},
};

// Pixels in a buffer of our own, so the pitch can be one that is not a multiple of four bytes.
struct Screen {
    explicit Screen(int pitch) : bytes(size_t(pitch) * kHeight) {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Uint8(i * 7 + 3); // what the block must not touch
        s = SDL_CreateRGBSurfaceFrom(bytes.data(), kWidth, kHeight, 16, pitch, 0xF800, 0x07E0, 0x001F, 0);
    }
    ~Screen() { SDL_FreeSurface(s); }
    std::vector<Uint8> bytes;
    SDL_Surface* s = nullptr;
};

// Cells and palette entries with bits beyond what is looked up and stored:
// indices act modulo 256, pixels keep their low half.
std::vector<Sint32> fieldFor(const Block& b) {
    std::vector<Sint32> field(size_t(b.stride) * b.columns);
    unsigned r = 12345u + unsigned(b.stride);
    for (Sint32& cell : field) cell = Sint32(r = r * 1103515245u + 12345u);
    return field;
}

std::vector<Uint32> paletteOfGarbage() {
    std::vector<Uint32> palette(256);
    unsigned r = 777u;
    for (Uint32& entry : palette) entry = r = r * 69069u + 1u;
    return palette;
}

TEST(ColumnDraw, BlocksAndPitchesOf16BitSurfacesDrawAsPutPixel) {
    const std::vector<Uint32> palette = paletteOfGarbage();
    for (const int pitch : {2 * kWidth, 2 * kWidth + 2, 2 * kWidth + 4}) {
        for (const Block& b : kBlocks) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", block at " << b.x0 << "," << b.y0 << " of "
                                            << b.columns << "x" << b.rows << ", stride " << b.stride);
            const std::vector<Sint32> field = fieldFor(b);
            Screen drawn(pitch), expected(pitch);
            ASSERT_TRUE(drawn.s && expected.s);
            drawColumns(drawn.s, b.x0, b.y0, b.columns, b.rows, field.data(), b.stride, palette.data());
            for (int c = 0; c < b.columns; ++c)
                for (int y = 0; y < b.rows; ++y)
                    gfxPutPixelRaw(expected.s, b.x0 + c, b.y0 + y,
                                   palette[Uint32(field[size_t(c) * b.stride + y]) & 255]);
            EXPECT_EQ(drawn.bytes, expected.bytes);

            Screen filled(pitch), expectedFill(pitch);
            fillColumns(filled.s, b.x0, b.y0, b.columns, b.rows, 0xABCD1234u);
            for (int c = 0; c < b.columns; ++c)
                for (int y = 0; y < b.rows; ++y) gfxPutPixelRaw(expectedFill.s, b.x0 + c, b.y0 + y, 0xABCD1234u);
            EXPECT_EQ(filled.bytes, expectedFill.bytes);
        }
    }
}

} // namespace

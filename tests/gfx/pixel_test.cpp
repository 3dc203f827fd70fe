// Pixel reads and writes on 1-, 2-, 3- and 4-byte surfaces, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx.h"
#include "test_support.h"

namespace {

struct Case {
    const char* name;
    int bitsPerPixel;
    Uint32 written;
    Uint32 readBack;                 // what gfxGetPixel returns afterwards
    std::vector<Uint8> bytes;        // the pixel's bytes in memory, lowest address first
};

// Little-endian machine byte order for the 2- and 4-byte words.
const Case kCases[] = {
    {"one_byte_keeps_low_8_bits", 8, 0xABCDEF12, 0x12, {0x12}},
    {"two_bytes_keep_low_16_bits", 16, 0xABCD1234, 0x1234, {0x34, 0x12}},
    {"three_bytes_least_significant_first", 24, 0xAB123456, 0x123456, {0x56, 0x34, 0x12}},
    {"four_bytes_keep_all_32_bits", 32, 0xAB123456, 0xAB123456, {0x56, 0x34, 0x12, 0xAB}},
};

TEST(PixelAccess, WritesAndReadsEveryPixelSize) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = makeSurface(3, 2, c.bitsPerPixel);
        ASSERT_TRUE(s);
        std::memset(s->pixels, 0x77, static_cast<size_t>(s->pitch) * s->h);
        gfxPutPixelRaw(s.get(), 1, 1, c.written);

        EXPECT_EQ(gfxGetPixel(s.get(), 1, 1), c.readBack);
        const Uint8* p = static_cast<Uint8*>(s->pixels) + s->pitch + s->format->BytesPerPixel;
        EXPECT_EQ(std::vector<Uint8>(p, p + c.bytes.size()), c.bytes);
        // Neighbours on both sides and the row above keep their bytes.
        EXPECT_EQ(p[-1], 0x77);
        EXPECT_EQ(p[c.bytes.size()], 0x77);
        EXPECT_EQ(gfxGetPixel(s.get(), 1, 0) & 0xFF, 0x77u);
    }
}

TEST(PixelAccess, PositionsFollowPitchAndPixelSize) {
    // A 3x2 surface holding 1..6 catches a swapped axis or a wrong stride.
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        SurfacePtr s = makeSurface(3, 2, bpp);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) gfxPutPixelRaw(s.get(), x, y, 1 + x + 3 * y);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(gfxGetPixel(s.get(), x, y), Uint32(1 + x + 3 * y));
        const Uint8* row1 = static_cast<Uint8*>(s->pixels) + s->pitch;
        EXPECT_EQ(row1[0], 4); // pixel (0, 1) starts one pitch in
    }
}

TEST(PixelAccess, PutPixelMapsThroughTheSurfaceFormat) {
    SurfacePtr s32 = makeRgb32(2, 1);
    gfxPutPixel(s32.get(), 1, 0, 0x12, 0x34, 0x56);
    EXPECT_EQ(gfxGetPixel(s32.get(), 1, 0), SDL_MapRGB(s32->format, 0x12, 0x34, 0x56));
    EXPECT_EQ(gfxMapRGB(s32.get(), 0x12, 0x34, 0x56), 0x123456u);

    // A 1-byte surface stores the palette index that SDL_MapRGB picks.
    SurfacePtr s8 = makeSurface(2, 1, 8);
    SDL_Color colours[2] = {{0, 0, 0, 0}, {200, 10, 10, 0}};
    SDL_SetColors(s8.get(), colours, 0, 2);
    gfxPutPixel(s8.get(), 0, 0, 200, 10, 10);
    EXPECT_EQ(gfxGetPixel(s8.get(), 0, 0), SDL_MapRGB(s8->format, 200, 10, 10));
    EXPECT_EQ(gfxGetPixel(s8.get(), 0, 0), 1u);
}

TEST(PixelAccess, UnknownPixelSizeReadsZeroAndWritesNothing) {
    SurfacePtr s = makeRgb32(2, 2);
    std::memset(s->pixels, 0x5A, static_cast<size_t>(s->pitch) * s->h);
    const Uint8 real = s->format->BytesPerPixel;
    s->format->BytesPerPixel = 5;
    gfxPutPixelRaw(s.get(), 1, 1, 0);
    gfxPutPixel(s.get(), 0, 0, 1, 2, 3);
    const Uint32 read = gfxGetPixel(s.get(), 0, 0);
    s->format->BytesPerPixel = real;
    EXPECT_EQ(read, 0u);
    for (int i = 0; i < s->pitch * s->h; ++i) EXPECT_EQ(static_cast<Uint8*>(s->pixels)[i], 0x5A);
}

TEST(Clock, VirtualSourceReplacesSdlTicksUntilReset) {
    gfxSetClockSource([]() -> Uint32 { return 123456; });
    EXPECT_EQ(gfxTicks(), 123456u);
    gfxSetClockSource(nullptr);
    EXPECT_LT(gfxTicks(), 123456u); // the real clock of a fresh test process
}

} // namespace

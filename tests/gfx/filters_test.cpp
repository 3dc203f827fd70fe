// Colour filters: channel arithmetic with byte wrap-around, every pixel visited, nothing outside.
#include "gfx.h"
#include "guarded_window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Rgb {
    Uint8 r, g, b;
};
// Gives the whole pixel value with the top byte 0, so it can be compared directly with
// gfxGetPixel(): {16, 32, 48} becomes 0x102030.
Uint32 rgb32(Rgb c) { return Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b; } // makeRgb32's layout

using Filter = std::function<SDL_Surface*(SDL_Surface*)>;
// These helpers bind a filter's argument by value, so that one table can hold filters with
// different signatures and the closure stays valid after the helper returns.
Filter divideBy(unsigned d) { return [d](SDL_Surface* s) { return gfxDivide(s, d); }; }
Filter multiplyBy(int f) { return [f](SDL_Surface* s) { return gfxMultiply(s, f); }; }
Filter channelMode(int m) { return [m](SDL_Surface* s) { return gfxChannelFilter(s, m); }; }
// Both values are raw pixels in the surface's own format, not RGB triples.
Filter replace(Uint32 from, Uint32 to) {
    return [from, to](SDL_Surface* s) { return gfxReplaceColor(s, from, to); };
}

class Filters : public ::testing::Test {
protected:
    void SetUp() override { testScreen(); }
};

// Each filter on a 3x2 surface of one colour: every pixel must come out as
// expected, and the filter hands back the surface it was given.
TEST_F(Filters, channel_arithmetic_wraps_at_256) {
    // Factors and divisors count modulo 256: 259 divides by 3, 257 multiplies by 1, and a divisor
    // that comes to 0 changes nothing. The greyscale results fit taking 50 off each channel with
    // byte wrap and then averaging: bright gives 205, 78 and 207, whose sum 490 over 3 is 163.
    // Averaging first would give 78 instead. Channel mode 2 clears green as well as swapping red
    // and blue.
    const Rgb sample{16, 32, 48}, bright{255, 128, 1};
    struct Case {
        const char* name;
        Filter apply;
        Rgb in, out;
    } cases[] = {
        {"invert", gfxInvert, sample, {239, 223, 207}},
        {"divide_by_3_rounds_down", divideBy(3), sample, {5, 10, 16}},
        {"divide_by_259_is_by_3", divideBy(259), sample, {5, 10, 16}},
        {"divide_by_1", divideBy(1), bright, bright},
        {"divide_by_255", divideBy(255), bright, {1, 0, 0}},
        {"divide_by_256_leaves_it", divideBy(256), sample, sample},
        {"divide_by_0_leaves_it", divideBy(0), sample, sample},
        {"multiply_by_3", multiplyBy(3), sample, {48, 96, 144}},
        {"multiply_by_3_wraps", multiplyBy(3), bright, {253, 128, 3}},
        {"multiply_by_256_blackens", multiplyBy(256), bright, {0, 0, 0}},
        {"multiply_by_0_blackens", multiplyBy(0), sample, {0, 0, 0}},
        {"multiply_by_257_leaves_it", multiplyBy(257), bright, bright},
        {"multiply_by_minus_1_is_by_255", multiplyBy(-1), sample, {240, 224, 208}},
        {"greyscale_sample", gfxGreyscale, sample, {238, 238, 238}},
        {"greyscale_bright", gfxGreyscale, bright, {163, 163, 163}},
        {"greyscale_black_turns_light", gfxGreyscale, {0, 0, 0}, {206, 206, 206}},
        {"greyscale_mid_grey", gfxGreyscale, {128, 128, 128}, {78, 78, 78}},
        {"greyscale_50_is_black", gfxGreyscale, {50, 50, 50}, {0, 0, 0}},
        {"greyscale_49_wraps_to_white", gfxGreyscale, {49, 49, 49}, {255, 255, 255}},
        {"channel_0_drops_green", channelMode(0), sample, {16, 0, 48}},
        {"channel_1_drops_red", channelMode(1), sample, {0, 32, 48}},
        {"channel_2_swaps_red_and_blue", channelMode(2), sample, {48, 0, 16}},
        {"channel_3_leaves_it", channelMode(3), sample, sample},
        {"channel_minus_1_leaves_it", channelMode(-1), sample, sample},
        {"replace_match", replace(0x102030, 0xABCDEF), sample, {0xAB, 0xCD, 0xEF}},
        {"replace_needs_all_32_bits", replace(0xFF102030, 0xABCDEF), sample, sample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case, since the filters overwrite the pixels they are given.
        SurfacePtr s = makeRgb32(3, 2);
        SDL_FillRect(s.get(), nullptr, rgb32(c.in));
        // The same pointer must come back: the filter works in place, so its result is not a
        // second surface to free.
        EXPECT_EQ(c.apply(s.get()), s.get());
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                EXPECT_EQ(gfxGetPixel(s.get(), x, y), rgb32(c.out)) << x << "," << y;
    }
}

// Six different colours on a 3x2 surface: each pixel is rewritten from its
// own old value, in its own place.
TEST_F(Filters, each_pixel_is_rewritten_in_place) {
    // Indexed [y][x], so each inner list is one row. With six distinct values a pixel written to
    // the wrong place shows, which a surface of one colour cannot reveal. Inverting 0x010203 takes
    // each byte from 255 and gives 0xFEFDFC.
    const Uint32 before[2][3] = {{0x010203, 0x102030, 0xFF0000}, {0x00FF00, 0x0000FF, 0x808080}};
    struct Case {
        const char* name;
        Filter apply;
        Uint32 after[2][3];
    } cases[] = {
        {"invert", gfxInvert, {{0xFEFDFC, 0xEFDFCF, 0x00FFFF}, {0xFF00FF, 0xFFFF00, 0x7F7F7F}}},
        {"swap_red_blue", channelMode(2),
         {{0x030001, 0x300010, 0x0000FF}, {0x000000, 0xFF0000, 0x800080}}},
        {"replace_one_value", replace(0x00FF00, 0x123456),
         {{0x010203, 0x102030, 0xFF0000}, {0x123456, 0x0000FF, 0x808080}}},
        {"replace_matching_nothing", replace(0x00FF01, 0x123456),
         {{0x010203, 0x102030, 0xFF0000}, {0x00FF00, 0x0000FF, 0x808080}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = makeRgb32(3, 2);
        // All six pixels are set before the filter runs, as raw values that bypass any colour
        // mapping.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) gfxPutPixelRaw(s.get(), x, y, before[y][x]);
        c.apply(s.get());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(gfxGetPixel(s.get(), x, y), c.after[y][x]) << x << "," << y;
    }
}

// A view into a parent whose margin holds the very value being replaced:
// only the view's own pixels may change.
TEST_F(Filters, filters_touch_nothing_outside_the_surface) {
    // Every case here must change this grey, or the last check below fails: inverting gives 0x7F
    // per channel, halving 0x40, doubling wraps 0x100 to 0, greyscale gives 78, and channel mode 2
    // clears green. A neutral argument such as divideBy(1) would not do.
    const Uint32 grey = 0x808080;
    struct Case {
        const char* name;
        Filter apply;
    } cases[] = {
        {"replace", replace(grey, 0x123456)},
        {"invert", gfxInvert},
        {"divide", divideBy(2)},
        {"multiply", multiplyBy(2)},
        {"greyscale", gfxGreyscale},
        {"channel", channelMode(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedWindow win(5, 3, grey, grey);
        c.apply(win.view.get());
        // An intact margin proves little by itself, as a filter that did nothing would pass too;
        // the loop below therefore requires every pixel of the view to have changed.
        EXPECT_TRUE(win.guardIntact());
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y) EXPECT_NE(gfxGetPixel(win.view.get(), x, y), grey);
    }
}

// A 5-6-5 surface: channels are widened to 8 bits, filtered and narrowed again.
TEST_F(Filters, sixteen_bit_surfaces_filter_at_eight_bit_precision) {
    // Results are cut back to 5, 6 and 5 bits: 127 becomes 15, 31, 15, which packs to 0x7BEF. In
    // the last case the searched value 0x1F800 equals the pixel in its low 16 bits only, and the
    // pixel must stay, so the comparison covers the full 32 bits.
    struct Case {
        const char* name;
        Filter apply;
        Uint16 in, out;
    } cases[] = {
        {"invert_red_is_cyan", gfxInvert, 0xF800, 0x07FF},
        {"greyscale_black", gfxGreyscale, 0x0000, 0xCE79},            // 206: 25, 51, 25
        {"divide_white_by_2", divideBy(2), 0xFFFF, 0x7BEF}, // 127
        {"replace_ignores_upper_half", replace(0x1F800, 0), 0xF800, 0xF800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = makeSurface(2, 3, 16);
        // The fill value is already a packed 5-6-5 pixel, so no colour mapping is involved.
        SDL_FillRect(s.get(), nullptr, c.in);
        c.apply(s.get());
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 3; ++y) EXPECT_EQ(gfxGetPixel(s.get(), x, y), c.out);
    }
}

// Filters pass null through and accept a surface without pixels, handing back the same pointer, so
// callers can chain them without checking first.
TEST_F(Filters, null_and_empty_surfaces_come_back_untouched) {
    const Filter all[] = {
        gfxInvert,
        divideBy(3),
        multiplyBy(3),
        gfxGreyscale,
        channelMode(1),
        replace(0, 1),
    };
    // Zero width with a height of 4: there are rows to step through but no pixel in them.
    SurfacePtr empty = makeRgb32(0, 4);
    // Stops here if the surface could not be made; with a null pointer the second check below
    // would merely repeat the first and pass.
    ASSERT_NE(empty, nullptr);
    for (const Filter& f : all) {
        EXPECT_EQ(f(nullptr), nullptr);
        EXPECT_EQ(f(empty.get()), empty.get());
    }
}

} // namespace

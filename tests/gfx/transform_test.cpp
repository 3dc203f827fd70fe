// Mirror, crop and rotate on tiny asymmetric surfaces, and the stored trig tables.
#include "gfx.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<Uint32>>; // rows[y][x], raw values

constexpr Uint32 G = 0x00FF00; // pure green in makeRgb32's layout: where the rotation did not reach

SurfacePtr surfaceOf(const Rows& rows) {
    SurfacePtr s = makeRgb32(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) gfxPutPixelRaw(s.get(), x, y, rows[y][x]);
    return s;
}

Rows rowsOf(SDL_Surface* s) {
    Rows rows(s->h, std::vector<Uint32>(s->w));
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) rows[y][x] = gfxGetPixel(s, x, y);
    return rows;
}

// w x h with pixel (x, y) labelled 100 * y + x + 1: every value names its
// place, and none is green.
SurfacePtr labelled(int w, int h) {
    Rows rows(h, std::vector<Uint32>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y][x] = 100 * y + x + 1;
    return surfaceOf(rows);
}

class Transform : public ::testing::Test {
protected:
    void SetUp() override { testScreen(); }
};

TEST_F(Transform, trig_tables_hold_the_rounded_short_pi_values) {
    struct Case {
        const char* name;
        const float* table;
        int degrees;
        float value;
    } cases[] = {
        {"sin_0", gfxSinTable, 0, 0.0f},
        {"sin_1", gfxSinTable, 1, 0.017452f},
        {"sin_30", gfxSinTable, 30, 0.5f},
        {"sin_45", gfxSinTable, 45, 0.707106f},
        {"sin_90_is_one", gfxSinTable, 90, 1.0f},
        {"sin_180_not_zero", gfxSinTable, 180, 0.000003f},
        {"sin_270", gfxSinTable, 270, -1.0f},
        {"sin_359", gfxSinTable, 359, -0.017458f},
        {"cos_0_is_one", gfxCosTable, 0, 1.0f},
        {"cos_45", gfxCosTable, 45, 0.707107f},
        {"cos_90_not_zero", gfxCosTable, 90, 0.000001f},
        {"cos_180", gfxCosTable, 180, -1.0f},
        {"cos_270_not_zero", gfxCosTable, 270, -0.000004f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table[c.degrees], c.value) << c.name;
}

// Catches a slip in any of the 720 stored literals.
TEST_F(Transform, every_table_entry_is_six_decimals_of_the_short_pi_angle) {
    for (int i = 0; i < 360; ++i) {
        const double angle = i * 3.14159 / 180;
        EXPECT_NEAR(gfxSinTable[i], std::round(std::sin(angle) * 1e6) / 1e6, 1e-7) << "sin " << i;
        EXPECT_NEAR(gfxCosTable[i], std::round(std::cos(angle) * 1e6) / 1e6, 1e-7) << "cos " << i;
    }
}

TEST_F(Transform, mirror_reverses_one_axis_into_a_32_bit_copy) {
    struct Case {
        const char* name;
        Rows in;
        int mode;
        Rows out;
    } cases[] = {
        {"left_right_row", {{1, 2, 3}}, 4, {{3, 2, 1}}},
        {"upside_down_column", {{1}, {2}, {3}}, 3, {{3}, {2}, {1}}},
        {"left_right_3x2", {{1, 2, 3}, {4, 5, 6}}, 4, {{3, 2, 1}, {6, 5, 4}}},
        {"upside_down_3x2", {{1, 2, 3}, {4, 5, 6}}, 3, {{4, 5, 6}, {1, 2, 3}}},
        {"mode_0_is_all_zero", {{1, 2, 3}, {4, 5, 6}}, 0, {{0, 0, 0}, {0, 0, 0}}},
        {"mode_5_is_all_zero", {{1, 2, 3}, {4, 5, 6}}, 5, {{0, 0, 0}, {0, 0, 0}}},
        {"top_byte_kept", {{0xFF000001, 2}}, 4, {{2, 0xFF000001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr src = surfaceOf(c.in);
        SurfacePtr out(gfxMirror(src.get(), c.mode));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->format->BitsPerPixel, 32);
        EXPECT_EQ(rowsOf(out.get()), c.out);
        EXPECT_EQ(rowsOf(src.get()), c.in); // the source is never changed
    }
}

TEST_F(Transform, mirror_of_a_16_bit_source_keeps_raw_values_in_the_low_half) {
    SurfacePtr src = makeSurface(2, 1, 16);
    gfxPutPixelRaw(src.get(), 0, 0, 0xF800);
    gfxPutPixelRaw(src.get(), 1, 0, 0x001F);
    SurfacePtr out(gfxMirror(src.get(), 4));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rowsOf(out.get()), Rows({{0x001F, 0xF800}}));
}

// A 60 x 70 source whose every pixel is non-zero and names its place, so a
// 0 in the result can only be a part of the rectangle off the source.
TEST_F(Transform, crop_copies_the_rectangle_and_leaves_the_rest_zero) {
    const int kW = 60, kH = 70;
    SurfacePtr src = makeRgb32(kW, kH);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) gfxPutPixelRaw(src.get(), x, y, 0x010000 | y << 8 | x);
    struct Case {
        const char* name;
        int x, y, w, h;
    } cases[] = {
        {"inside", 10, 20, 30, 40},
        {"whole", 0, 0, kW, kH},
        {"one_pixel", 59, 69, 1, 1},
        {"past_right_and_bottom", 50, 60, 20, 20},
        {"before_left_and_top", -5, -3, 10, 8},
        {"larger_all_round", -2, -2, kW + 4, kH + 4},
        {"wholly_beside", 100, 0, 4, 4},
        {"x_that_16_bits_would_wrap", 65536 + 10, 20, 5, 5},
        {"y_that_16_bits_would_wrap", 10, 65536 + 20, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr out(gfxCrop(src.get(), c.x, c.y, c.w, c.h));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->w, c.w);
        ASSERT_EQ(out->h, c.h);
        EXPECT_EQ(out->format->BitsPerPixel, 32);
        for (int i = 0; i < c.w; ++i) {
            for (int j = 0; j < c.h; ++j) {
                const long sx = long{c.x} + i, sy = long{c.y} + j;
                const bool onSource = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
                const Uint32 expected = onSource ? gfxGetPixel(src.get(), int(sx), int(sy)) : 0;
                ASSERT_EQ(gfxGetPixel(out.get(), i, j), expected) << "at " << i << "," << j;
            }
        }
    }
}

TEST_F(Transform, crop_10_20_shows_source_pixel_10_20_at_its_origin) {
    SurfacePtr src = makeRgb32(60, 70);
    gfxPutPixelRaw(src.get(), 10, 20, 0x123456);
    SurfacePtr out(gfxCrop(src.get(), 10, 20, 30, 40));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(gfxGetPixel(out.get(), 0, 0), 0x123456u);
}

TEST_F(Transform, crop_leaves_key_coloured_pixels_zero) {
    SurfacePtr src = surfaceOf({{0x0000FF, 0x00FF00}, {0x00FF00, 0xFF0000}});
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0x00FF00);
    SurfacePtr out(gfxCrop(src.get(), 0, 0, 2, 2));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rowsOf(out.get()), Rows({{0x0000FF, 0}, {0, 0xFF0000}}));
}

TEST_F(Transform, crop_converts_a_16_bit_source_to_the_default_5_6_5) {
    SurfacePtr src = makeSurface(3, 1, 16);
    gfxPutPixelRaw(src.get(), 1, 0, 0xF81F);
    SurfacePtr out(gfxCrop(src.get(), 1, 0, 2, 1));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->format->BitsPerPixel, 16);
    EXPECT_EQ(gfxGetPixel(out.get(), 0, 0), 0xF81Fu);
}

TEST_F(Transform, rotate_sizes_and_offsets) {
    constexpr int kNoPixel = -1; // an empty result has no pixel to look at
    struct Case {
        const char* name;
        int w, h, degrees;
        int newW, newH;
        int originX, originY; // where source pixel (0, 0) lands; for 0..89, (offX, 0)
        Uint32 shown; // the label seen there: 1, or 2 where (1, 0) lands on it later
    } cases[] = {
        {"10x6_at_45", 10, 6, 45, 11, 11, 4, 0, 2},
        {"4x3_at_30", 4, 3, 30, 4, 4, 1, 0, 2},
        {"7x5_at_0", 7, 5, 0, 7, 5, 0, 0, 1},
        {"7x5_at_1_loses_a_column", 7, 5, 1, 6, 5, 0, 0, 2}, // 7 * 0.999848 truncates to 6
        {"7x5_at_60", 7, 5, 60, 7, 8, 4, 0, 2},
        // Whole quarter turns are exact. At 90 the source's left edge is at
        // x = offX = 3, so its first column of pixels fills column 2.
        {"4x3_at_90", 4, 3, 90, 3, 4, 2, 0, 1},
        {"4x3_at_180", 4, 3, 180, 4, 3, 3, 2, 1},
        {"4x3_at_270", 4, 3, 270, 3, 4, 0, 3, 1},
        // Truncation leaves no column: every point would land in the missing
        // one, so the result is that empty surface with nothing written.
        {"1x1_at_1_is_empty", 1, 1, 1, 0, 1, kNoPixel, 0, 0},
        {"1x7_at_1_is_empty", 1, 7, 1, 0, 7, kNoPixel, 0, 0},
        {"1x1_at_91_is_empty_after_a_quarter_turn", 1, 1, 91, 0, 1, kNoPixel, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr src = labelled(c.w, c.h);
        SurfacePtr out(gfxRotate(src.get(), c.degrees));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->w, c.newW);
        EXPECT_EQ(out->h, c.newH);
        if (c.originX != kNoPixel) {
            EXPECT_EQ(gfxGetPixel(out.get(), c.originX, c.originY), c.shown);
        }
    }
}

// Worked by hand with cos 30 = 0.866026, sin 30 = 0.5 and offX = 1: points
// move forward, truncated; unreached pixels stay green and where points meet
// the one visited last (x outer, y inner) wins.
TEST_F(Transform, rotate_4x3_by_30_maps_each_pixel_forward) {
    SurfacePtr src = labelled(4, 3); // 1 2 3 4 / 101 102 103 104 / 201 202 203 204
    SurfacePtr out(gfxRotate(src.get(), 30));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rowsOf(out.get()),
              Rows({{G, 2, G, G}, {201, 102, 103, 4}, {G, 203, G, 104}, {G, G, 204, G}}));
}

// Truncating sine and cosine separately can send a point to column newW.
// Written there it would wrap into the next row, or past the buffer.
TEST_F(Transform, rotate_drops_points_in_the_column_past_the_last) {
    // Both pixels of a 1x2 source at 30 degrees land in column 1 of a one-column result.
    SurfacePtr thin = labelled(1, 2);
    SurfacePtr out(gfxRotate(thin.get(), 30));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rowsOf(out.get()), Rows({{G}, {G}}));

    // 7x5 at 89: offX = newW = 4, so the source's top-left corner has no column;
    // (0, 0), (1, 0) and (0, 1) all land on (4, 0).
    SurfacePtr wide = labelled(7, 5);
    out.reset(gfxRotate(wide.get(), 89));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->w, 4);
    ASSERT_EQ(out->h, 7);
    for (int y = 0; y < out->h; ++y)
        for (int x = 0; x < out->w; ++x) {
            const Uint32 v = gfxGetPixel(out.get(), x, y);
            EXPECT_TRUE(v != 1 && v != 2 && v != 101) << "dropped pixel shown at " << x << "," << y;
        }
}

TEST_F(Transform, rotate_by_whole_turns_is_exact) {
    const Rows src3x2 = {{1, 2, 3}, {4, 5, 6}};
    const Rows turned90 = {{4, 1}, {5, 2}, {6, 3}};
    const Rows turned180 = {{6, 5, 4}, {3, 2, 1}};
    const Rows turned270 = {{3, 6}, {2, 5}, {1, 4}};
    struct Case {
        const char* name;
        int degrees;
        Rows out;
    } cases[] = {
        {"0_is_a_copy", 0, src3x2},         {"90_clockwise", 90, turned90},
        {"180", 180, turned180},            {"270", 270, turned270},
        {"360_is_0", 360, src3x2},          {"minus_90_is_270", -90, turned270},
        {"450_is_90", 450, turned90},       {"minus_720_is_0", -720, src3x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr src = surfaceOf(src3x2);
        SurfacePtr out(gfxRotate(src.get(), c.degrees));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(rowsOf(out.get()), c.out);
    }
}

// Any int is an angle: INT_MIN is 232 degrees and INT_MAX 127, with no overflow on the way.
TEST_F(Transform, rotate_takes_extreme_angles_modulo_360) {
    SurfacePtr src = labelled(5, 3);
    struct Case {
        int degrees, same;
    } cases[] = {{INT_MIN, 232}, {INT_MAX, 127}, {-1, 359}, {721, 1}};
    for (const Case& c : cases) {
        SurfacePtr a(gfxRotate(src.get(), c.degrees)), b(gfxRotate(src.get(), c.same));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(rowsOf(a.get()), rowsOf(b.get())) << c.degrees;
    }
}

// Past 90 degrees the whole quarter turns come first and the remainder
// turns that picture, so the rules and the pin-holes of 0..89 carry over.
TEST_F(Transform, rotate_past_90_turns_the_quarter_turned_picture) {
    SurfacePtr src = labelled(7, 4);
    for (int quarter = 90; quarter < 360; quarter += 90) {
        SurfacePtr turned(gfxRotate(src.get(), quarter));
        ASSERT_NE(turned, nullptr);
        for (int rest : {1, 17, 30, 45, 89}) {
            SurfacePtr direct(gfxRotate(src.get(), quarter + rest));
            SurfacePtr twoSteps(gfxRotate(turned.get(), rest));
            ASSERT_NE(direct, nullptr);
            ASSERT_NE(twoSteps, nullptr);
            EXPECT_EQ(rowsOf(direct.get()), rowsOf(twoSteps.get())) << quarter + rest;
        }
    }
}

TEST_F(Transform, rotate_keeps_the_source_format_and_fills_green_in_it) {
    SurfacePtr src = makeSurface(1, 2, 16); // 1x2 at 30: both points dropped, all green
    SurfacePtr out(gfxRotate(src.get(), 30));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->format->BitsPerPixel, 16);
    EXPECT_EQ(out->format->Rmask, src->format->Rmask);
    EXPECT_EQ(out->format->Gmask, src->format->Gmask);
    EXPECT_EQ(out->format->Bmask, src->format->Bmask);
    EXPECT_EQ(gfxGetPixel(out.get(), 0, 0), 0x07E0u); // 5-6-5 green
    EXPECT_EQ(out->flags & SDL_SRCCOLORKEY, 0u);
}

// Every angle on a few odd sizes (run under the sanitizers too): each result
// pixel is green or some source pixel's value, never anything else.
TEST_F(Transform, rotate_every_angle_writes_only_source_values_inside) {
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {5, 3}, {13, 11}, {31, 4}};
    for (const auto& size : sizes) {
        SurfacePtr src = labelled(size[0], size[1]);
        for (int degrees = 0; degrees < 360; ++degrees) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " at " +
                         std::to_string(degrees));
            SurfacePtr out(gfxRotate(src.get(), degrees));
            ASSERT_NE(out, nullptr);
            ASSERT_GE(out->w, 0);
            ASSERT_GE(out->h, 0);
            ASSERT_LE(out->w + out->h, 2 * (size[0] + size[1]));
            for (const auto& row : rowsOf(out.get()))
                for (Uint32 v : row) {
                    const Uint32 x = (v - 1) % 100, y = (v - 1) / 100;
                    const bool fromSource = v >= 1 && x < Uint32(size[0]) && y < Uint32(size[1]);
                    ASSERT_TRUE(v == G || fromSource) << v;
                }
        }
    }
}

TEST_F(Transform, null_gives_null_and_empty_sizes_give_empty_surfaces) {
    EXPECT_EQ(gfxMirror(nullptr, 4), nullptr);
    EXPECT_EQ(gfxRotate(nullptr, 30), nullptr);
    EXPECT_EQ(gfxCrop(nullptr, 0, 0, 2, 2), nullptr);

    // Always a new surface of the asked size, as SDL makes it: empty ones included.
    SurfacePtr empty = makeRgb32(0, 3);
    ASSERT_NE(empty, nullptr);
    SurfacePtr mirrored(gfxMirror(empty.get(), 4));
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->w, 0);
    EXPECT_EQ(mirrored->h, 3);
    SurfacePtr turned(gfxRotate(empty.get(), 30)); // offX = |trunc(-3 * 0.5)| = 1: one green column
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->w, 1);
    EXPECT_EQ(turned->h, 2);

    SurfacePtr src = labelled(3, 2);
    struct Case {
        int w, h;
    } cases[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -5}, {INT_MIN, INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SurfacePtr out(gfxCrop(src.get(), 0, 0, c.w, c.h));
        // Null for a negative size on every SDL: classic SDL 1.2 would make a surface of it.
        EXPECT_EQ(out != nullptr, c.w >= 0 && c.h >= 0);
        if (out) {
            EXPECT_EQ(out->w, c.w);
            EXPECT_EQ(out->h, c.h);
        }
    }
}

} // namespace

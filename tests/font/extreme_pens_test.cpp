// Fonts at extreme pens and rows, very long strings, and records or surfaces that are missing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "font.h"
#include "gfx.h"
#include "test_support.h"

namespace {

struct FontDeleter {
    void operator()(Font* f) const { fontFree(f); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

constexpr Uint32 kInk = 0xFFFF00, kBackground = 0x102030;

// A 32-bit strip: a left run `leftRun` columns wide, glyph "!" `body` columns
// of ink, a 1-column run, then glyph '"' of 2 columns and a closing run.
SDL_Surface* wideRunStrip(int leftRun, int body) {
    const int w = leftRun + body + 1 + 2 + 1, h = 3;
    SDL_Surface* s = makeRgb32(w, h).release();
    gfxFill(s, 0x10, 0x20, 0x30);
    auto marker = [&](int x) { gfxPutPixelRaw(s, x, 0, 0xFF00FF); };
    for (int x = 0; x < leftRun; ++x) marker(x);
    marker(leftRun + body);
    marker(w - 1);
    for (int x = leftRun; x < leftRun + body; ++x) gfxPutPixelRaw(s, x, 1, kInk);
    return s;
}

int inkPixels(SDL_Surface* s) {
    int n = 0;
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < s->h; ++y) n += gfxGetPixel(s, x, y) == kInk;
    return n;
}

// INT_MIN minus half a wide left run was cast from float to int out of range
// (undefined; at -O2 the glyph landed at x 0). Pens and rows this far off, or
// 2^16 off (where SDL's 16-bit rectangle would wrap them back on), draw nothing.
TEST(FontExtremes, FarOffPensAndRowsDrawNothing) {
    FontPtr f(fontLoad(wideRunStrip(41, 3)));
    ASSERT_TRUE(f);
    struct Case {
        const char* name;
        int x, y;
        int ink; // ink pixels expected on the 20x4 destination
    } cases[] = {
        {"pen_int_min_wide_left_run", INT_MIN, 0, 0},
        {"pen_int_min_plus_one", INT_MIN + 1, 1, 0},
        {"pen_int_max", INT_MAX, 0, 0},
        {"pen_2_16_left", -65536 + 2, 0, 0},
        {"row_2_16_down", 2, 65536 + 1, 0},
        {"row_2_16_up", 2, -65536 + 1, 0},
        {"row_int_min", 2, INT_MIN, 0},
        {"row_int_max", 2, INT_MAX, 0},
        {"ordinary_pen_for_comparison", 2, 0, 12}, // four glyphs of three inked columns
        {"negative_pen_odd_run_lands_one_right", -1, 0, 12},
        {"partly_left_of_the_surface", -3, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr dst = makeRgb32(20, 4);
        gfxFill(dst.get(), 0, 0, 0);
        fontPutString(dst.get(), f.get(), c.x, c.y, "!!!!");
        fontPutString(dst.get(), f.get(), c.x, c.y, "!");
        EXPECT_EQ(inkPixels(dst.get()), c.ink);
    }
}

TEST(FontExtremes, LongStringWidthSaturates) {
    FontPtr f(fontLoad(wideRunStrip(1, 1000)));
    ASSERT_TRUE(f);
    const std::string longText(2200000, '!'); // 2.2e9 pixels: past INT_MAX
    EXPECT_EQ(fontTextWidth(f.get(), longText.c_str()), INT_MAX);
    EXPECT_EQ(fontTextWidth(f.get(), std::string(2000, '!').c_str()), 2000000);
    SurfacePtr dst = makeRgb32(40, 4);
    fontPutCentered(dst.get(), f.get(), 0, longText.c_str()); // pen -2^30 + 20: no overflow
    fontPutString(dst.get(), f.get(), INT_MIN, 0, longText.c_str());
}

// Hand-filled records: a run count beyond Edges, edges near the int limits.
TEST(FontExtremes, HandFilledRecordsStayInsideEdges) {
    FontPtr f(fontLoad(wideRunStrip(3, 2)));
    ASSERT_TRUE(f);
    f->RunCount = INT_MAX;
    f->LastColumn = INT_MAX;
    for (int& e : f->Edges) e = 0;
    f->Edges[0] = INT_MIN;
    f->Edges[1] = INT_MAX;
    f->Edges[2] = INT_MIN;
    SurfacePtr dst = makeRgb32(8, 4);
    const std::string every = [] {
        std::string s;
        for (int c = 1; c < 256; ++c) s += char(c);
        return s;
    }();
    fontTextWidth(f.get(), every.c_str());
    fontPutString(dst.get(), f.get(), 0, 0, every.c_str());
    fontPutCentered(dst.get(), f.get(), 0, every.c_str());
}

TEST(FontExtremes, MissingFontOrSurfaceIsIgnored) {
    FontPtr f(fontLoad(wideRunStrip(3, 2)));
    SurfacePtr dst = makeRgb32(8, 4);
    EXPECT_EQ(fontTextWidth(nullptr, "!"), 0);
    EXPECT_EQ(fontTextHeight(nullptr), 0);
    fontPutString(dst.get(), nullptr, 0, 0, "!");
    fontPutString(nullptr, f.get(), 0, 0, "!");
    fontPutCentered(nullptr, f.get(), 0, "!");
    fontPutCentered(dst.get(), nullptr, 0, "!");
    fontFree(nullptr);
}

} // namespace

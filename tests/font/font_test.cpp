// Font loading, metrics and drawing on tiny strips built in memory.
#include <gtest/gtest.h>

#include <string>

#include "font.h"
#include "gfx.h"
#include "test_support.h"

namespace {

const Uint8 kBackground[3] = {10, 20, 30};
const Uint8 kGlyphColours[][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};

// A 16-bit 5-6-5 strip like the display format. Row 0 follows `markers`
// ('M' magenta, anything else background); glyph k's body columns are painted
// in colour k on rows 1..h-2; the bottom row is background.
SDL_Surface* makeStrip(const std::string& markers, int h = 4) {
    const int w = static_cast<int>(markers.size());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    gfxFill(s, kBackground[0], kBackground[1], kBackground[2]);
    int glyph = -1;
    for (int x = 0; x < w; ++x) {
        const bool marker = markers[x] == 'M';
        if (marker && (x == 0 || markers[x - 1] != 'M')) ++glyph;
        if (marker) {
            gfxPutPixel(s, x, 0, 255, 0, 255);
        } else if (glyph >= 0 && glyph < 4) {
            for (int y = 1; y < h - 1; ++y)
                gfxPutPixel(s, x, y, kGlyphColours[glyph][0], kGlyphColours[glyph][1], kGlyphColours[glyph][2]);
        }
    }
    return s;
}

struct FontDeleter {
    void operator()(Font* f) const { fontFree(f); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

// Three glyphs of different widths: "!" 3 wide, '"' 1 wide after an odd
// (3-column) run, '#' 2 wide, and a last run touching the right edge.
//                              0123456789012 3
const std::string kThreeGlyphs = "MM...MMM.M..MM";

TEST(FontLoad, RecordsMarkerRunsAndLastColumn) {
    struct Case {
        const char* name;
        std::string markers;
        std::vector<int> edges;
        int lastColumn;
    } cases[] = {
        {"run_touching_right_edge", kThreeGlyphs, {0, 2, 5, 8, 9, 10, 12, 14}, 14},
        {"background_at_right_edge", "M..M.", {0, 1, 3, 4}, 4},
        {"single_column_glyph", "M.M", {0, 1, 2, 3}, 3},
        {"no_markers", ".....", {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontPtr f(fontLoad(makeStrip(c.markers)));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->RunCount * 2, static_cast<int>(c.edges.size()));
        EXPECT_EQ(std::vector<int>(f->Edges, f->Edges + c.edges.size()), c.edges);
        EXPECT_EQ(f->LastColumn, c.lastColumn);
        EXPECT_EQ(fontTextHeight(f.get()), 3);
    }
}

TEST(FontLoad, RejectsMissingOrEmptyImages) {
    EXPECT_EQ(fontLoad(nullptr), nullptr);
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
        SurfacePtr s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0));
        if (!s) continue; // SDL may refuse the size itself
        EXPECT_EQ(fontLoad(s.get()), nullptr) << w << "x" << h; // and leaves the surface to us
    }
}

TEST(FontLoad, KeyIsTheBottomLeftPixelAndNearMagentaIsAMarker) {
    SDL_Surface* s = makeStrip("M..M");
    // In 5-6-5, red and blue 248..255 with green 0..3 are the same value as magenta.
    gfxPutPixel(s, 3, 0, 250, 3, 249);
    FontPtr f(fontLoad(s));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RunCount, 2);
    EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(s->format->colorkey, SDL_MapRGB(s->format, kBackground[0], kBackground[1], kBackground[2]));
}

TEST(FontLoad, MoreRunsThanEdgesHoldsAreScannedButNotStored) {
    std::string markers;
    for (int i = 0; i < 300; ++i) markers += "M.";
    FontPtr f(fontLoad(makeStrip(markers)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RunCount, kFontMaxRuns);
    EXPECT_EQ(f->Edges[2 * kFontMaxRuns - 1], 2 * (kFontMaxRuns - 1) + 1);
    EXPECT_EQ(f->LastColumn, 599);
    EXPECT_EQ(fontTextWidth(f.get(), "\xff"), 1); // code 255 still has its glyph
}

TEST(FontMetrics, WidthsOfTextsAndBlanks) {
    FontPtr f(fontLoad(makeStrip(kThreeGlyphs)));
    ASSERT_TRUE(f);
    struct Case {
        const char* name;
        const char* text;
        int width;
    } cases[] = {
        {"null", nullptr, 0},
        {"empty", "", 0},
        {"space_is_as_wide_as_bang", " ", 3},
        {"bang", "!", 3},
        {"one_column_glyph", "\"", 1},
        {"no_spacing_between", "!\"#", 6},
        {"tab_and_control_codes_are_blank", "\t\x01", 6},
        {"code_without_its_right_run_is_blank", "$", 3},
        {"codes_past_the_strip_are_blank", "z\xff", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fontTextWidth(f.get(), c.text), c.width);
    }
}

TEST(FontMetrics, ImageWithoutGlyphsHasZeroWideBlanks) {
    for (const char* markers : {".....", "M...."}) {
        SCOPED_TRACE(markers);
        FontPtr f(fontLoad(makeStrip(markers)));
        ASSERT_TRUE(f);
        EXPECT_EQ(fontTextWidth(f.get(), "! A"), 0);
        SurfacePtr dst = makeRgb32(8, 4);
        gfxFill(dst.get(), 0, 0, 0);
        fontPutString(dst.get(), f.get(), 0, 0, "! A");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(gfxGetPixel(dst.get(), x, y), 0u);
    }
}

TEST(FontPixel, ColumnGuardsAreAssertions) {
    SurfacePtr s(makeStrip("M.M"));
    // Where a test cannot die alone (no fork on the handheld), gtest says so and goes on.
    EXPECT_DEATH_IF_SUPPORTED(GetPixel(s.get(), -1, 0), "X>=0");
    EXPECT_DEATH_IF_SUPPORTED(GetPixel(s.get(), 3, 0), "X<Surface->w");
    EXPECT_EQ(GetPixel(s.get(), 0, 0), SDL_MapRGB(s->format, 255, 0, 255));
}

// A strip colour as SDL's blit carries it from 5-6-5 into dst's format:
// classic SDL 1.2 widens 5 bits to 8 by a shift (255 comes out 248), SDL 2 by
// repeating the top bits (255 stays 255).
Uint32 blitted(SDL_Surface* dst, const Uint8* colour) {
    SurfacePtr from(SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0));
    SurfacePtr to(SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, dst->format->BitsPerPixel, dst->format->Rmask,
                                       dst->format->Gmask, dst->format->Bmask, dst->format->Amask));
    gfxPutPixel(from.get(), 0, 0, colour[0], colour[1], colour[2]);
    // Keyed like a font (SDL 2 picks another blitter for keyed surfaces), by a colour other than this one.
    SDL_SetColorKey(from.get(), SDL_SRCCOLORKEY,
                    SDL_MapRGB(from->format, Uint8(255 - colour[0]), Uint8(255 - colour[1]), Uint8(255 - colour[2])));
    SDL_BlitSurface(from.get(), nullptr, to.get(), nullptr);
    return gfxGetPixel(to.get(), 0, 0);
}

// The columns of a 32-bit destination row that hold the given glyph colour.
std::vector<int> columnsOf(SDL_Surface* dst, int y, const Uint8* colour) {
    const Uint32 value = blitted(dst, colour);
    std::vector<int> xs;
    for (int x = 0; x < dst->w; ++x)
        if (gfxGetPixel(dst, x, y) == value) xs.push_back(x);
    return xs;
}

TEST(FontDraw, OddLeftRunPlacesTheGlyphByPenSign) {
    FontPtr f(fontLoad(makeStrip(kThreeGlyphs)));
    ASSERT_TRUE(f);
    struct Case {
        const char* name;
        int pen;
        std::vector<int> bodyColumns; // where the one-column body of '"' lands
    } cases[] = {
        {"pen_10", 10, {10}},
        {"pen_0_lands_one_right", 0, {1}},
        {"pen_1_lands_one_right", 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr dst = makeRgb32(20, 5);
        gfxFill(dst.get(), 0, 0, 0);
        fontPutString(dst.get(), f.get(), c.pen, 1, "\"");
        EXPECT_EQ(columnsOf(dst.get(), 1, kGlyphColours[1]), c.bodyColumns);
        EXPECT_EQ(columnsOf(dst.get(), 2, kGlyphColours[1]), c.bodyColumns);
        // Row y of the destination gets font row 1: nothing above it, background keyed out.
        EXPECT_TRUE(columnsOf(dst.get(), 0, kGlyphColours[1]).empty());
        EXPECT_TRUE(columnsOf(dst.get(), 3, kBackground).empty());
    }
}

TEST(FontDraw, StringsAdvanceClipAndSkipBlanks) {
    FontPtr f(fontLoad(makeStrip(kThreeGlyphs)));
    ASSERT_TRUE(f);
    struct Case {
        const char* name;
        int pen;
        const char* text;
        std::vector<int> bang, quote, hash; // body columns of each glyph colour on row 0
    } cases[] = {
        {"in_order", 0, "!\"#", {0, 1, 2}, {3}, {4, 5}},
        {"blank_moves_the_pen", 0, "! #", {0, 1, 2}, {}, {6, 7}},
        {"negative_pen_clips_the_left_glyph", -2, "!#", {0}, {}, {1, 2}},
        {"pen_past_the_width_draws_nothing", 21, "!", {}, {}, {}},
        {"pen_at_the_width_is_clipped_away", 20, "!!", {}, {}, {}},
        {"right_edge_clips", 18, "!", {18, 19}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr dst = makeRgb32(20, 3);
        gfxFill(dst.get(), 0, 0, 0);
        fontPutString(dst.get(), f.get(), c.pen, 0, c.text);
        EXPECT_EQ(columnsOf(dst.get(), 0, kGlyphColours[0]), c.bang);
        EXPECT_EQ(columnsOf(dst.get(), 0, kGlyphColours[1]), c.quote);
        EXPECT_EQ(columnsOf(dst.get(), 0, kGlyphColours[2]), c.hash);
    }
}

TEST(FontDraw, GlyphsAboveTheTopEdgeKeepTheirRow) {
    FontPtr f(fontLoad(makeStrip(kThreeGlyphs, 5)));
    SurfacePtr dst = makeRgb32(20, 4);
    gfxFill(dst.get(), 0, 0, 0);
    fontPutString(dst.get(), f.get(), 0, -2, "!\"");
    // Font rows 1..3 hold the body; at y = -2 only the last body row shows, on row 0.
    EXPECT_EQ(columnsOf(dst.get(), 0, kGlyphColours[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(columnsOf(dst.get(), 0, kGlyphColours[1]), (std::vector<int>{3}));
    EXPECT_TRUE(columnsOf(dst.get(), 1, kGlyphColours[1]).empty());
}

TEST(FontDraw, CentringTruncatesBothHalves) {
    // "!" is 101 columns wide, '"' 100; both start their pen at 160 - 50 = 110.
    std::string markers = "M" + std::string(101, '.') + "M" + std::string(100, '.') + "M";
    FontPtr f(fontLoad(makeStrip(markers)));
    ASSERT_TRUE(f);
    for (const char* text : {"!", "\""}) {
        SCOPED_TRACE(text);
        SurfacePtr dst = makeRgb32(320, 3);
        gfxFill(dst.get(), 0, 0, 0);
        fontPutCentered(dst.get(), f.get(), 0, text);
        const Uint8* colour = kGlyphColours[text[0] == '!' ? 0 : 1];
        std::vector<int> xs = columnsOf(dst.get(), 0, colour);
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.front(), 110);
    }
    SurfacePtr dst = makeRgb32(320, 3);
    fontPutCentered(dst.get(), f.get(), 0, nullptr); // draws nothing, no crash
    fontPutCentered(dst.get(), f.get(), 0, "");
}

} // namespace

// Image loaders on BMP files written by the test, fills, and clipped blits.
#include <gtest/gtest.h>

#include <cstdio>

#include "gfx.h"
#include "test_support.h"

namespace {

// Writes small BMP files at three depths, loads them with and without a colour key, and compares
// the result pixel by pixel as 0xRRGGBB, because loaded images take the screen's format and not
// the file's. The loading tests therefore call testScreen before they load anything. The fill and
// blit tests need no files: they prepare a surface with known contents, make one call, and compare
// what is left with a rectangle, a count or a full table of pixels.
constexpr Uint32 kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// 3x2, no symmetry: a flipped row or swapped channels shows.
const std::vector<Uint32> kPicture = {kRed, kGreen, kBlue, kWhite, kRed, kGreen};

// Unpacks through the surface's own format, so one expected value serves every depth. The test
// colours use only 0 and 255 per channel, which a 16-bit pixel can give back exactly.
Uint32 rgbAt(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
    return Uint32(r) << 16 | g << 8 | b;
}

// The writers share one signature, so a plain function pointer selects the depth; the name also
// keeps their files apart.
struct BmpCase {
    const char* name;
    bool (*write)(const std::string&, int, int, const std::vector<Uint32>&);
};
const BmpCase kDepths[] = {{"8bit", writeTestBmp8}, {"16bit", writeTestBmp16}, {"24bit", writeTestBmp24}};

TEST(ImageLoading, AnyDepthComesBackInTheScreenFormat) {
    SDL_Surface* screen = testScreen();
    for (const BmpCase& c : kDepths) {
        SCOPED_TRACE(c.name);
        const std::string path = tempDir() + "/pic_" + c.name + ".bmp";
        ASSERT_TRUE(c.write(path, 3, 2, kPicture));
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(keyed ? "keyed" : "plain");
            SurfacePtr img(keyed ? gfxLoadImageKeyed(path.c_str(), 0, 255, 0) : gfxLoadImage(path.c_str()));
            ASSERT_TRUE(img) << SDL_GetError();
            EXPECT_EQ(img->w, 3);
            EXPECT_EQ(img->h, 2);
            EXPECT_EQ(img->format->BitsPerPixel, screen->format->BitsPerPixel);
            EXPECT_EQ(img->format->Rmask, screen->format->Rmask);
            EXPECT_EQ(img->format->Bmask, screen->format->Bmask);
            // Row by row, three to a row: i = 4 is pixel (1, 1), which is red.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(rgbAt(img.get(), i % 3, i / 3), kPicture[i]) << "pixel " << i;
            // Checked both ways: a plain load must not carry a colour key either.
            EXPECT_EQ((img->flags & SDL_SRCCOLORKEY) != 0, keyed);
            if (keyed) {
                // SDL stores the key as a pixel value of the image's format, so the expected green
                // is mapped through that same format.
                EXPECT_EQ(img->format->colorkey, SDL_MapRGB(img->format, 0, 255, 0));
            }
        }
    }
}

TEST(ImageLoading, UnreadableFilesGiveNull) {
    testScreen();
    const std::string garbage = tempDir() + "/garbage.bmp";
    FILE* f = std::fopen(garbage.c_str(), "wb");
    // Starts with the BMP signature but is only 23 bytes long, so it gets past a check of the
    // first two bytes and has to fail later.
    std::fputs("BM this is not a bitmap", f);
    std::fclose(f);
    const std::string empty = tempDir() + "/empty.bmp";
    // Opening for writing and closing at once leaves a file of zero bytes.
    std::fclose(std::fopen(empty.c_str(), "wb"));
    for (const std::string& path : {std::string("/nonexistent/nothing.bmp"), garbage, empty}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(gfxLoadImage(path.c_str()), nullptr);
        EXPECT_EQ(gfxLoadImageKeyed(path.c_str(), 0, 255, 0), nullptr);
        EXPECT_STRNE(SDL_GetError(), "");
    }
}

TEST(ImageLoading, KeyedBlitLeavesPureGreenTransparent) {
    testScreen();
    const std::string path = tempDir() + "/keyed.bmp";
    ASSERT_TRUE(writeTestBmp24(path, 3, 2, kPicture));
    SurfacePtr img(gfxLoadImageKeyed(path.c_str(), 0, 255, 0));
    ASSERT_TRUE(img);
    SurfacePtr dst = makeSurface(5, 4, 16);
    // Not black, so a skipped pixel can be told from one overwritten with 0.
    gfxFill(dst.get(), 10, 20, 30);
    // Read back instead of written as a constant, because 16 bits cannot hold (10, 20, 30)
    // exactly.
    const Uint32 background = gfxGetPixel(dst.get(), 0, 0);
    // The picture's corner lands on (1, 1), so its green pixels (1, 0) and (2, 1) fall on (2, 1)
    // and (3, 2).
    EXPECT_EQ(gfxBlitAt(img.get(), dst.get(), 1, 1), 0);
    EXPECT_EQ(rgbAt(dst.get(), 1, 1), kRed);
    EXPECT_EQ(gfxGetPixel(dst.get(), 2, 1), background); // green: not copied
    EXPECT_EQ(gfxGetPixel(dst.get(), 3, 2), background);
    EXPECT_EQ(rgbAt(dst.get(), 3, 1), kBlue);
}

TEST(Fill, WholeSurfaceAndRectangles) {
    SurfacePtr s = makeSurface(320, 240, 16);
    // White first, so the zeros found later must come from the fill under test.
    gfxFill(s.get(), 255, 255, 255);
    EXPECT_EQ(gfxFill(s.get(), 0, 0, 0), 0);
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 5) ASSERT_EQ(gfxGetPixel(s.get(), x, y), 0u);

    gfxFill(s.get(), 255, 255, 255);
    EXPECT_EQ(gfxFillRect(s.get(), 60, 0, 200, 20, 0), 0);
    // The scan goes five columns past each side and two rows below, so a rectangle one pixel too
    // large fails as well as one too small.
    for (int y = 0; y < 22; ++y)
        for (int x = 55; x < 265; ++x) {
            const bool inside = x >= 60 && x < 260 && y < 20;
            ASSERT_EQ(gfxGetPixel(s.get(), x, y) == 0, inside) << x << "," << y;
        }
}

TEST(Fill, RectanglesPastTheEdgesAreClipped) {
    struct Case {
        const char* name;
        int x, y, w, h;
        // From (2, 1) only columns 2 and 3 of rows 1 and 2 exist, giving 4. From (-2, -1) a 4x2
        // rectangle keeps columns 0 and 1 of row 0, giving 2: the part cut off must shorten the
        // rectangle, not move it.
        int filled; // pixels of the 4x3 surface that end up filled
    } cases[] = {
        {"inside", 1, 1, 2, 1, 2},
        {"past_right_and_bottom", 2, 1, 10, 10, 4},
        {"negative_origin", -2, -1, 4, 2, 2},
        {"entirely_outside", 10, 10, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = makeRgb32(4, 3);
        gfxFill(s.get(), 0, 0, 0);
        gfxFillRect(s.get(), c.x, c.y, c.w, c.h, 0xABCDEF);
        int filled = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) filled += gfxGetPixel(s.get(), x, y) == 0xABCDEF;
        EXPECT_EQ(filled, c.filled);
    }
}

TEST(Blit, PlacesAndClipsLikeSdl) {
    SurfacePtr src = makeRgb32(3, 2);
    // Numbered from 1, since 0 marks destination pixels that were not touched.
    for (int i = 0; i < 6; ++i) gfxPutPixelRaw(src.get(), i % 3, i / 3, 1 + i);

    struct Case {
        const char* name;
        int (*blit)(SDL_Surface*, SDL_Surface*);
        std::vector<Uint32> expected; // the 4x3 destination, row by row
    } cases[] = {
        {"at_origin", [](SDL_Surface* a, SDL_Surface* b) { return gfxBlitAt(a, b, 0, 0); },
         {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
        {"clipped_right_bottom", [](SDL_Surface* a, SDL_Surface* b) { return gfxBlitAt(a, b, 2, 2); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"negative_position", [](SDL_Surface* a, SDL_Surface* b) { return gfxBlitAt(a, b, -1, -1); },
         {5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // destination (1, 1), size 2x1, source (1, 0): the 2 and the 3
        {"rect_order_dst_size_src",
         [](SDL_Surface* a, SDL_Surface* b) { return gfxBlitRect(a, b, 1, 1, 2, 1, 1, 0); },
         {0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0}},
        {"copy_same_place", [](SDL_Surface* a, SDL_Surface* b) { return gfxCopyRect(a, b, 1, 0, 2, 2); },
         {0, 2, 3, 0, 0, 5, 6, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr dst = makeRgb32(4, 3);
        gfxFill(dst.get(), 0, 0, 0);
        // A blit that is partly clipped still reports success.
        EXPECT_EQ(c.blit(src.get(), dst.get()), 0);
        std::vector<Uint32> got;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) got.push_back(gfxGetPixel(dst.get(), x, y));
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace

// Start-up in-process: "Loading" centred at row 100 in the big font, the loaded state, and pictures of both fonts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.h"
#include "gfx.h"
#include "png_write.h"

namespace {

std::string pictureDir() {
    mkdir(DEMO_PICTURE_DIR, 0755);
    return DEMO_PICTURE_DIR;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box litBox(SDL_Surface* s) {
    Box b;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (gfxGetPixel(s, x, y) != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Every glyph of a font, "!" to "z", `perRow` to a line; returns the row below the last line.
int drawGlyphSheet(SDL_Surface* sheet, const Font* font, int top, int perRow) {
    const int lineHeight = fontTextHeight(font) + 4;
    for (int first = 33; first <= 122; first += perRow, top += lineHeight) {
        std::string line;
        for (int c = first; c < first + perRow && c <= 122; ++c) line += static_cast<char>(c);
        fontPutString(sheet, font, 4, top, line.c_str());
    }
    return top;
}

TEST(Startup, DrawsLoadingCentredWithoutFlipAndSetsTheState) {
    demoStartup(false);
    ASSERT_NE(demo.screen, nullptr);
    EXPECT_EQ(demo.screen->w, 320);
    EXPECT_EQ(demo.screen->h, 240);
    EXPECT_EQ(demo.screen->format->BitsPerPixel, 16);
    EXPECT_EQ(demo.scrollPos, 360);
    EXPECT_EQ(demo.musicVolume, 62);
    EXPECT_EQ(demo.logoMotion, 1);
    EXPECT_EQ(demo.quit, 0);
    ASSERT_NE(demo.logoImage, nullptr);
    ASSERT_NE(demo.zarImage, nullptr);
    EXPECT_TRUE(demo.zarImage->flags & SDL_SRCCOLORKEY);

    const Box b = litBox(demo.screen);
    const int width = fontTextWidth(demo.bigFont, "Loading");
    const int pen = 160 - width / 2;
    EXPECT_GE(b.top, 100);
    EXPECT_LE(b.bottom, 100 + fontTextHeight(demo.bigFont) - 1);
    // Glyphs may reach halfway into their marker columns, a couple of pixels at most.
    EXPECT_NEAR(b.left, pen, 3);
    EXPECT_NEAR(b.right, pen + width - 1, 3);
    EXPECT_TRUE(pngWriteSurface(demo.screen, (pictureDir() + "/startup.png").c_str(), 2));

    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 400, 16, 0, 0, 0, 0);
    gfxFill(sheet, 0, 0, 0);
    int top = drawGlyphSheet(sheet, demo.smallFont, 8, 30);
    top = drawGlyphSheet(sheet, demo.bigFont, top + 8, 12);
    fontPutString(sheet, demo.smallFont, 4, top + 8, "Deadline for gp2x demo compo was coming...");
    fontPutString(sheet, demo.smallFont, 4, top + 24, "Keep making GP32/GP2X demos! 23;'");
    EXPECT_TRUE(pngWriteSurface(sheet, (pictureDir() + "/fonts.png").c_str(), 3));
    SDL_FreeSurface(sheet);
    demoShutdown();
}

TEST(Startup, FontsHoldEveryGlyphTheTextsUse) {
    demoStartup(false);
    for (const Font* font : {demo.smallFont, demo.bigFont}) {
        EXPECT_EQ(font->RunCount, 91); // "!" to "z"
        for (int c = 33; c <= 122; ++c) {
            const char text[2] = {static_cast<char>(c), 0};
            EXPECT_GT(fontTextWidth(font, text), 0) << "code " << c;
        }
    }
    demoShutdown();
}

Uint32 resetTestMs = 0;
Uint32 resetTestClock() { return resetTestMs; }

// --loop plays the show again from its start: after the fire and the bob
// trails have run, the reset gives back what start-up left, the trails cold.
TEST(Startup, ResetShowGivesBackWhatStartUpLeft) {
    demoStartup(false);
    const std::vector<Sint32> age(std::begin(bobs.age), std::end(bobs.age));
    const std::vector<Sint32> heat(std::begin(fire.heat), std::end(fire.heat));
    const DemoState state = demo;
    EXPECT_EQ(std::count(age.begin(), age.end(), 255), Sint64(age.size())) << "the trails start cold";

    gfxSetClockSource(resetTestClock);
    for (resetTestMs = 38000; resetTestMs < 52000; resetTestMs += 17) demoFrame(false); // fire into the trails
    ASSERT_NE(std::vector<Sint32>(std::begin(bobs.age), std::end(bobs.age)), age);
    demoResetShow();
    gfxSetClockSource(nullptr);

    EXPECT_EQ(std::vector<Sint32>(std::begin(bobs.age), std::end(bobs.age)), age);
    EXPECT_EQ(std::vector<Sint32>(std::begin(fire.heat), std::end(fire.heat)), heat);
    EXPECT_EQ(bobs.pathIndex, 0);
    EXPECT_EQ(demo.quit, state.quit);
    EXPECT_EQ(demo.logoBounce, state.logoBounce);
    EXPECT_EQ(demo.logoMotion, state.logoMotion);
    EXPECT_EQ(demo.scrollPos, state.scrollPos);
    EXPECT_EQ(demo.logoY, state.logoY);
    demoShutdown();
}

// Every 20th frame of the first 4 s at 60 frames a second from clock 0: the fire rising.
std::vector<std::vector<Uint8>> fireFrames() {
    std::vector<std::vector<Uint8>> shots;
    for (Uint32 n = 0; n < 240; ++n) {
        resetTestMs = n * 1000 / 60;
        demoFrame(false);
        if (n % 20 != 19) continue;
        const Uint8* px = static_cast<const Uint8*>(demo.screen->pixels);
        shots.emplace_back(px, px + demo.screen->pitch * demo.screen->h);
    }
    return shots;
}

// --loop's second round must show what the first showed, the fire's random seed row included.
TEST(Startup, SecondRoundOfLoopDrawsTheSameFire) {
    demoStartup(false);
    gfxSetClockSource(resetTestClock);
    std::srand(1); // as a process that never seeds starts (earlier tests here drew numbers)
    const std::vector<std::vector<Uint8>> first = fireFrames();
    demoResetShow();
    const std::vector<std::vector<Uint8>> second = fireFrames();
    gfxSetClockSource(nullptr);

    int lit = 0; // about 11000 pixels once the fire has risen
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) lit += gfxGetPixel(demo.screen, x, y) != 0;
    ASSERT_GT(lit, 5000) << "no fire to compare";
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << "frame " << 20 * i + 19;
    demoShutdown();
}

} // namespace

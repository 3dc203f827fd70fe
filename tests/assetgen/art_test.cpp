// The generated fonts, pictures and fire palette: what the demo's loaders need from the files, checked on fresh output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assetgen.h"
#include "font.h"
#include "gfx.h"
#include "glyphs.h"
#include "test_support.h"

namespace {

// Creates the parent folder first, since mkdir makes one level at a time. The results of mkdir are
// ignored, so a folder that already exists does no harm. The && chain stops at the first writer
// that fails, and the files after it are then not written.
bool writeArt(const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/gfx").c_str(), 0755);
    mkdir((dir + "/data").c_str(), 0755);
    return writeFonts(dir) && writeImages(dir) && writeFirePalette(dir);
}

// Every picture and the palette, written once for the whole suite.
const std::string& artDir() {
    // The lambda runs on the first call only, so whichever test asks first does the writing and
    // the others reuse the path. It uses EXPECT_TRUE because the ASSERT macros return without a
    // value, which does not compile in a lambda that returns a string.
    static const std::string dir = [] {
        const std::string d = tempDir() + "/art";
        EXPECT_TRUE(writeArt(d));
        return d;
    }();
    return dir;
}

// A file that cannot be opened reads as an empty string, not as an error, so a caller that
// compares two files has to check for emptiness itself.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the pixel format stored in the file, without converting to the screen's. The pointer is
// null when the load fails, so callers assert on it before use.
SurfacePtr loadFileFormat(const std::string& name) {
    return SurfacePtr(SDL_LoadBMP((artDir() + "/" + name).c_str()));
}

// 0xRRGGBB of a pixel of a surface in any format.
uint32_t rgbAt(SDL_Surface* s, int x, int y) {
    // SDL_GetRGB widens each channel to 8 bits whatever the surface stores, which lets one
    // constant such as kMagenta be compared with pixels of different formats.
    Uint8 r, g, b;
    SDL_GetRGB(gfxGetPixel(s, x, y), s->format, &r, &g, &b);
    return uint32_t(r) << 16 | g << 8 | b;
}

constexpr uint32_t kMagenta = 0xFF00FF, kKeyGreen = 0x00FF00;

TEST(AssetFiles, AreTheSameBytesOnEveryRun) {
    const std::string again = tempDir() + "/art_again"; // a second, separate writing
    ASSERT_TRUE(writeArt(again));
    for (const char* name : {"gfx/lfont.bmp", "gfx/bfont.bmp", "gfx/zorvane.bmp", "gfx/zar.bmp", "gfx/bob1.bmp",
                             "data/fire_palette.txt"}) {
        const std::string first = fileBytes(artDir() + "/" + name);
        // Without this check two missing files would both read as empty and count as equal.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, fileBytes(again + "/" + name)) << name;
    }
}

TEST(GlyphSheets, DrawEveryCodeFromBangToZ) {
    const std::vector<Mask> shapes = glyphShapes();
    // Has to be fatal: the loop below indexes shapes up to kGlyphCount - 1.
    ASSERT_EQ(shapes.size(), size_t(kGlyphCount));
    for (int k = 0; k < kGlyphCount; ++k) {
        const Mask& m = shapes[k];
        int ink = 0;
        for (uint8_t bit : m.bits) ink += bit;
        EXPECT_EQ(m.h, kGlyphRows) << char(kFirstGlyph + k);
        EXPECT_GT(ink, 0) << "blank glyph " << char(kFirstGlyph + k);
    }
}

struct FontCase {
    const char* name;
    const char* file;
    // Limits for the rows below the marker row, so a "small" sheet may be 9 to 13 pixels high in
    // all.
    int minTextHeight, maxTextHeight;
    const char* longestCentred; // the widest line the demo centres in this font
};
const FontCase kFontCases[] = {
    {"small", "gfx/lfont.bmp", 8, 12, "and all other we forget to mention..."},
    {"big", "gfx/bfont.bmp", 20, 32, "Drowsand"},
};

TEST(FontImages, MarkEveryGlyphWithThinMagentaRunsAndKeepRowZeroFree) {
    for (const FontCase& c : kFontCases) {
        SCOPED_TRACE(c.name);
        SurfacePtr raw = loadFileFormat(c.file);
        ASSERT_TRUE(raw);
        EXPECT_GE(raw->h - 1, c.minTextHeight);
        EXPECT_LE(raw->h - 1, c.maxTextHeight);
        // The bottom-left pixel stands for the background. That holds even if a marker run starts
        // at column 0, because the checks below demand paper under every marker.
        const uint32_t paper = rgbAt(raw.get(), 0, raw->h - 1);
        EXPECT_NE(paper, kMagenta);
        std::vector<int> starts, ends;
        for (int x = 0; x < raw->w; ++x) {
            const uint32_t top = rgbAt(raw.get(), x, 0);
            const bool marker = top == kMagenta;
            if (!marker) {
                EXPECT_EQ(top, paper) << "ink in row 0 at column " << x;
            }
            // Runs are kept half-open: a marker on columns 4 and 5 gives start 4 and end 6. The
            // tests on x == 0 and x + 1 == raw->w come first so that no pixel outside the picture
            // is read and a run touching the edge still gets both entries.
            if (marker && (x == 0 || rgbAt(raw.get(), x - 1, 0) != kMagenta)) starts.push_back(x);
            if (marker && (x + 1 == raw->w || rgbAt(raw.get(), x + 1, 0) != kMagenta)) ends.push_back(x + 1);
            // Drawing copies half of each marker run with the glyph beside it.
            for (int y = 1; marker && y < raw->h; ++y) {
                EXPECT_EQ(rgbAt(raw.get(), x, y), paper) << x << "," << y;
            }
        }
        // Glyph k stands between run k and run k + 1, so there is one run more than glyphs. Fatal,
        // because the loops below index up to starts[kGlyphCount].
        ASSERT_EQ(starts.size(), size_t(kGlyphCount + 1));
        for (size_t k = 0; k < starts.size(); ++k) EXPECT_LE(ends[k] - starts[k], 2) << "run " << k;
        for (int k = 0; k < kGlyphCount; ++k) {
            bool ink = false;
            // With runs [4, 6) and [13, 14) the glyph owns columns 6 to 12. One pixel that differs
            // from the paper is enough.
            for (int x = ends[k]; x < starts[k + 1]; ++x)
                for (int y = 1; y < raw->h; ++y) ink = ink || rgbAt(raw.get(), x, y) != paper;
            EXPECT_TRUE(ink) << "blank glyph " << char(kFirstGlyph + k);
        }
    }
}

// The screen is 5-6-5: a glyph colour close enough to the background would
// turn transparent there, and a stray near-magenta pixel would be a marker.
TEST(FontImages, LoadWithEveryGlyphAndNoInkLostInTheScreenFormat) {
    testScreen();
    for (const FontCase& c : kFontCases) {
        SCOPED_TRACE(c.name);
        SurfacePtr raw = loadFileFormat(c.file);
        ASSERT_TRUE(raw);
        Font* font = fontLoad(gfxLoadImage((artDir() + "/" + c.file).c_str()));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->RunCount, kGlyphCount + 1);
        const uint32_t paper = rgbAt(raw.get(), 0, raw->h - 1);
        // Taken from the same corner as paper, but as a raw pixel value of the font's own surface,
        // so the two can be matched pixel by pixel.
        const Uint32 key = gfxGetPixel(font->Surface, 0, font->Surface->h - 1);
        // Comparing two truth values catches both faults: ink that became background and
        // background that became ink. In 5-6-5, for example, 0x030303 and 0x000000 both turn into
        // 0. Row 0 is skipped because it holds the markers.
        for (int y = 1; y < raw->h; ++y)
            for (int x = 0; x < raw->w; ++x)
                EXPECT_EQ(rgbAt(raw.get(), x, y) == paper, gfxGetPixel(font->Surface, x, y) == key) << x << "," << y;
        EXPECT_GE(fontTextWidth(font, " "), 3) << "a space must not read as letter spacing";
        // 320 is the screen width; a centred line of 330 would start at column -5.
        EXPECT_LE(fontTextWidth(font, c.longestCentred), 320);
        fontFree(font);
    }
}

struct KeyedCase {
    const char* name;
    const char* file;
    int maxW, maxH; // where the demo puts it
};
const KeyedCase kKeyedCases[] = {
    {"die beside the last greeting at (238, 160)", "gfx/zar.bmp", 320 - 238, 240 - 160},
    {"bob on its paths", "gfx/bob1.bmp", 90, 109},
};

TEST(KeyedPictures, StandOnPureGreenAndKeepTheirShapeOnScreen) {
    testScreen();
    for (const KeyedCase& c : kKeyedCases) {
        SCOPED_TRACE(c.name);
        SurfacePtr raw = loadFileFormat(c.file);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->format->BytesPerPixel, 3); // the bob's shape test reads 24-bit green as 0xFF00
        EXPECT_LE(raw->w, c.maxW);
        EXPECT_LE(raw->h, c.maxH);
        // The remainder picks the column and the quotient the row: 0 is top left, 1 top right, 2
        // bottom left, 3 bottom right.
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(rgbAt(raw.get(), corner % 2 * (raw->w - 1), corner / 2 * (raw->h - 1)), kKeyGreen);
        SurfacePtr keyed(gfxLoadImageKeyed((artDir() + "/" + c.file).c_str(), 0, 255, 0));
        ASSERT_TRUE(keyed);
        // Mapped through the loaded surface's own format, since the loop compares raw pixel
        // values.
        const Uint32 key = gfxMapRGB(keyed.get(), 0, 255, 0);
        int shape = 0;
        for (int y = 0; y < raw->h; ++y)
            for (int x = 0; x < raw->w; ++x) {
                const bool clear = rgbAt(raw.get(), x, y) == kKeyGreen;
                shape += !clear;
                // Near-greens are the danger: in 5-6-5, 0x00FE00 and 0x00FF00 share one value, so
                // a pixel of the first would vanish with the background.
                EXPECT_EQ(clear, gfxGetPixel(keyed.get(), x, y) == key) << x << "," << y;
            }
        EXPECT_GT(shape, raw->w * raw->h / 3) << "hardly anything to see";
    }
}

TEST(TitleLogo, FitsRightOfColumn60AndBlendsIntoTheBlackScreen) {
    SurfacePtr logo = loadFileFormat("gfx/zorvane.bmp");
    ASSERT_TRUE(logo);
    // Together with the next check this allows widths from 150 to 260.
    EXPECT_LE(60 + logo->w, 320);
    EXPECT_GE(logo->w, 150);
    EXPECT_LE(logo->h, 80);
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(rgbAt(logo.get(), corner % 2 * (logo->w - 1), corner / 2 * (logo->h - 1)), 0u);
}

TEST(FirePaletteFile, Has256RisingValuesFromBlackToWhite) {
    std::istringstream text(fileBytes(artDir() + "/data/fire_palette.txt"));
    std::vector<long> values;
    for (std::string line; std::getline(text, line);) {
        // Comes before the digit check, which an empty line would pass, after which std::stol
        // would throw. The newline at the end of the file yields no extra empty line from getline.
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << "line " << values.size();
        values.push_back(std::stol(line));
    }
    ASSERT_EQ(values.size(), 256u);
    // Checked apart because getline accepts a last line without its newline.
    EXPECT_EQ(fileBytes(artDir() + "/data/fire_palette.txt").back(), '\n');
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 65535);
    // Equal neighbours are allowed; only a step down fails.
    for (size_t k = 1; k < values.size(); ++k) EXPECT_GE(values[k], values[k - 1]) << "heat " << k;
    // Most of the fire burns between heat 20 and 70: that range must glow.
    EXPECT_GE(values[45] >> 11, 20) << "heat 45 should already be red (RGB565 red in the top 5 bits)";
}

} // namespace

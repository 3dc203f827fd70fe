// The capture tool's pieces: the colour table against SDL_GetRGB, plain decimals, formats by extension.
#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "player.h"
#include "test_support.h"

namespace {

// Every 16-bit value, on a 5-6-5 surface whose rows are padded (257 pixels
// wide): the table gives exactly what SDL_GetRGB, and so the PNG writer, gives.
TEST(CaptureParts, colour_table_matches_sdl_for_every_16_bit_value) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 257, 256, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(s, nullptr);
    for (Uint32 v = 0; v < 65536; ++v) {
        const int x = v % 257, y = v / 257;
        reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = Uint16(v);
    }
    std::vector<Uint8> rgb(size_t(s->w) * s->h * 3);
    RgbConverter(s->format).convert(s, rgb.data());
    int wrong = 0;
    for (Uint32 v = 0; v < 65536; ++v) {
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        const Uint8* p = &rgb[v * 3];
        wrong += p[0] != r || p[1] != g || p[2] != b;
    }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(s);
}

// Other depths take SDL_GetRGB pixel by pixel: a 3x2 32-bit surface holding 1..6 in red.
TEST(CaptureParts, colour_of_other_depths_through_sdl) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 6; ++i)
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (i / 3) * s->pitch)[i % 3] = Uint32(i + 1) << 16 | 7;
    std::vector<Uint8> rgb(18);
    RgbConverter(s->format).convert(s, rgb.data());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgb[i * 3], i + 1);
        EXPECT_EQ(rgb[i * 3 + 1], 0);
        EXPECT_EQ(rgb[i * 3 + 2], 7);
    }
    SDL_FreeSurface(s);
}

TEST(CaptureParts, plain_decimals_only) {
    struct Case {
        const char* text;
        bool whole, fraction; // accepted as a whole number, as seconds
    } cases[] = {
        {"0", true, true},     {"60", true, true},     {"007", true, true},  {"12.5", false, true},
        {"12.", false, true},  {".5", false, true},    {"", false, false},   {".", false, false},
        {"1.2.3", false, false}, {"-1", false, false}, {"+1", false, false}, {" 1", false, false},
        {"1 ", false, false},  {"0x10", false, false}, {"1e3", false, false}, {"inf", false, false},
        {"nan", false, false}, {"1,5", false, false},  {"٣", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isPlainDecimal(c.text, false), c.whole);
        EXPECT_EQ(isPlainDecimal(c.text, true), c.fraction);
    }
}

TEST(CaptureParts, format_by_extension_in_any_case) {
    struct Case {
        const char* file;
        OutputKind kind;
        const char* ext; // of the format found, or null
    } cases[] = {
        {"a.mp4", OutputKind::Video, ".mp4"},     {"dir.v/A.MKV", OutputKind::Video, ".mkv"},
        {"x.webm", OutputKind::Video, ".webm"},   {"x.Gif", OutputKind::Video, ".gif"},
        {"x.wav", OutputKind::Video, nullptr},    {"x.mp4", OutputKind::Audio, nullptr},
        {"x.opus", OutputKind::Audio, ".opus"},   {"x.OGG", OutputKind::Audio, ".ogg"},
        {"dir.mp4/x", OutputKind::Video, nullptr}, {"mp4", OutputKind::Video, nullptr},
        {"x.mp4.part", OutputKind::Video, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Format* f = formatFor(c.file, c.kind);
        EXPECT_STREQ(f ? f->ext : nullptr, c.ext);
    }
}

} // namespace

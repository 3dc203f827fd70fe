// Hostile files and extreme arguments: regular files only, declared BMP sizes, pixel guards, huge circles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <future>
#include <set>
#include <thread>
#include <utility>

#include "gfx.h"
#include "guarded_window.h"
#include "platform.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// A bare BMP header (no pixel data) declaring the given size; 12 is the old
// header with 16-bit fields.
std::string headerOnlyBmp(const std::string& name, Uint32 infoSize, Sint32 w, Sint32 h, int bpp) {
    std::vector<Uint8> b = {'B', 'M'};
    // Appends the low byte first, as BMP fields are stored: 30000 is 0x7530, so four bytes come
    // out as 30 75 00 00. Negative heights arrive as their two's complement.
    auto put = [&](Uint32 v, int bytes) {
        for (int k = 0; k < bytes; ++k) b.push_back(Uint8(v >> (8 * k)));
    };
    put(14 + infoSize, 4);
    put(0, 4);
    put(14 + infoSize, 4);
    put(infoSize, 4);
    // The 12-byte header keeps only the low 16 bits of each size, so 65535 is the largest it can
    // declare.
    const int field = infoSize == 12 ? 2 : 4;
    put(Uint32(w), field);
    put(Uint32(h), field);
    put(1, 2);
    put(bpp, 2);
    while (b.size() < 14 + infoSize) b.push_back(0);
    const std::string path = tempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
}

TEST(HostileFiles, DeclaredSizeIsCheckedBeforeReading) {
    testScreen();
    // 4096 a side passes the size check and 4097 is refused. A negative height means top-down rows
    // and is reported by magnitude, so INT_MIN must give 2147483648, one more than an int holds.
    struct Case {
        const char* name;
        Uint32 infoSize;
        Sint32 w, h;
        int bpp;
        const char* error; // null: not refused for its size (SDL then finds no pixels)
    } cases[] = {
        {"huge_30000_square", 40, 30000, 30000, 24, "image too large (30000\u00d730000)"},
        {"huge_46000_square_32_bits", 40, 46000, 46000, 32, "image too large (46000\u00d746000)"},
        {"one_column_too_wide", 40, 4097, 1, 24, "image too large (4097\u00d71)"},
        {"one_row_too_high", 40, 1, 4097, 24, "image too large (1\u00d74097)"},
        {"top_down_too_high", 40, 2, -5000, 24, "image too large (2\u00d75000)"},
        {"top_down_int_min", 40, 1, INT_MIN, 24, "image too large (1\u00d72147483648)"},
        {"old_header_16_bit_fields", 12, 65535, 65535, 24, "image too large (65535\u00d765535)"},
        {"v5_header", 124, 5000, 10, 24, "image too large (5000\u00d710)"},
        {"largest_allowed", 40, 4096, 4096, 8, nullptr},
        {"old_header_small", 12, 300, 200, 24, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = headerOnlyBmp(std::string(c.name) + ".bmp", c.infoSize, c.w, c.h, c.bpp);
        // The unary plus turns each lambda into a plain function pointer. Without it the three
        // have different types and the braced list cannot be deduced.
        for (auto load : {+[](const char* p) { return gfxLoadBMP(p); },
                          +[](const char* p) { return gfxLoadImage(p); },
                          +[](const char* p) { return gfxLoadImageKeyed(p, 0, 255, 0); }}) {
            EXPECT_EQ(load(path.c_str()), nullptr);
            // SDL keeps its last error until something replaces it, so the text is read straight
            // after each load. In the null cases a message left by an earlier refusal would fail
            // the search.
            if (c.error)
                EXPECT_STREQ(SDL_GetError(), c.error);
            else
                EXPECT_EQ(std::string(SDL_GetError()).find("too large"), std::string::npos);
        }
    }
}

// Found by fuzz_bmp: a 25-byte file ending inside the old header's fields.
// SDL's reader takes the missing bytes as 0 and allocated 22241x41083 pixels
// (1.7 GB); the check had read nothing, since the file was shorter than 26 bytes.
TEST(HostileFiles, HeaderCutInsideItsFieldsIsStillChecked) {
    testScreen();
    // Absent bytes count as 0 here. In the second case the height bytes ff ff 7f are completed to
    // 0x007FFFFF, which is 8388607; in the first, e1 56 and 7b a0 are complete 16-bit sizes.
    struct Case {
        const char* name;
        std::vector<Uint8> bytes;
        const char* error;
    } cases[] = {
        {"old_header_fuzz_finding",
         {'B', 'M', 0x3e, 0, 0, 0, 0, 0, 0, 0, 0x1a, 0, 0, 0, 0x0c, 0, 0, 0, 0xe1, 0x56, 0x7b, 0xa0, 0xc5, 0xea, 0x0f},
         "image too large (22241\u00d741083)"},
        {"height_cut_after_three_bytes",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0x7f},
         "image too large (1\u00d78388607)"},
        {"width_cut_after_two_bytes", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0x10, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempDir() + "/" + c.name + ".bmp";
        FILE* f = std::fopen(path.c_str(), "wb");
        // Exactly the listed bytes are written, with no padding, because the point where the file
        // ends is what is tested.
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        EXPECT_EQ(gfxLoadBMP(path.c_str()), nullptr);
        if (c.error)
            EXPECT_STREQ(SDL_GetError(), c.error);
        else
            EXPECT_EQ(std::string(SDL_GetError()).find("too large"), std::string::npos) << "width 16, height 0: SDL says what is wrong";
    }
}

// The header that once cost 11.8 s and 2.65 GB: now refused at once, with nothing allocated.
TEST(HostileFiles, HugeHeaderIsRefusedInBoundedTimeAndMemory) {
    testScreen();
    const std::string path = headerOnlyBmp("huge.bmp", 40, 30000, 30000, 24);
    // Taken before the load because a peak never falls: the difference is what this load adds
    // above everything the process used earlier.
    const long rssBefore = platformPeakMemoryKb();
    const auto start = Clock::now();
    EXPECT_EQ(gfxLoadImage(path.c_str()), nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "well under a second (it took 11.8 s)";
    // The declared pixels alone would need 30000 * 30000 * 3 bytes, about 2.7 GB, against the 16
    // MB allowed here.
    EXPECT_LT(platformPeakMemoryKb() - rssBefore, 16 * 1024) << "kB of peak memory added";
}

TEST(PixelGuard, PointsOutsideTheSurfaceAreNeitherWrittenNorRead) {
    GuardedWindow win(4, 3, 0xA5A5A5A5, 0x111111);
    // Valid x is 0 to 3 and valid y 0 to 2. Points such as (-1, 1) and (4, 2) have addresses
    // inside the parent, so an unchecked write would change the margin without crashing. The
    // INT_MIN and INT_MAX points need the range test before any offset is computed.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MIN},
                                           {INT_MAX, INT_MAX}, {-1, 1}, {4, 2}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        gfxPutPixelRaw(win.view.get(), x, y, 0xFFFFFF);
        gfxPutPixel(win.view.get(), x, y, 1, 2, 3);
        // Margin and view both hold non-zero values, so a 0 means the read was refused.
        EXPECT_EQ(gfxGetPixel(win.view.get(), x, y), 0u);
    }
    EXPECT_TRUE(win.guardIntact());
    // guardIntact looks only at the margin, so the view's last pixel is checked separately.
    EXPECT_EQ(gfxGetPixel(win.view.get(), 3, 2), 0x111111u);
}

// Reads and colour mapping answer 0 for a null surface, fills and blits answer -1 for a null on
// either side, and the void calls only have to return.
TEST(PixelGuard, NullSurfacesAreRefused) {
    SurfacePtr s = makeRgb32(2, 2);
    gfxPutPixelRaw(nullptr, 0, 0, 1);
    gfxPutPixel(nullptr, 0, 0, 1, 2, 3);
    EXPECT_EQ(gfxGetPixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(gfxMapRGB(nullptr, 1, 2, 3), 0u);
    gfxLockIfNeeded(nullptr);
    gfxUnlockIfNeeded(nullptr);
    EXPECT_EQ(gfxFill(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(gfxFillRect(nullptr, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(gfxBlitAt(nullptr, s.get(), 0, 0), -1);
    EXPECT_EQ(gfxBlitAt(s.get(), nullptr, 0, 0), -1);
    EXPECT_EQ(gfxBlitRect(s.get(), nullptr, 0, 0, 1, 1, 0, 0), -1);
    EXPECT_EQ(gfxCopyRect(nullptr, s.get(), 0, 0, 1, 1), -1);
}

// The midpoint steps as written, every pass: what the jumping form must match.
std::set<std::pair<long long, long long>> plainCircle(long long r, long long cx, long long cy, int w, int h) {
    // A set, because the eight mirrored points coincide when x is 0 or x equals y.
    std::set<std::pair<long long, long long>> points;
    auto plot = [&](long long x, long long y) {
        if (x >= 0 && y >= 0 && x < w && y < h) points.insert({x, y});
    };
    long long x = 0, y = r, d = 3 - 2 * r;
    // A negative radius starts with y below x and plots nothing.
    while (y >= x) {
        // Only the first element names std::pair; that fixes the list's element type for the bare
        // braces after it.
        for (auto [px, py] : {std::pair{cx + x, cy + y}, {cx + y, cy + x}, {cx - x, cy + y}, {cx + y, cy - x},
                              {cx - x, cy - y}, {cx - y, cy - x}, {cx + x, cy - y}, {cx - y, cy + x}})
            plot(px, py);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            // Uses x and y from before they move, so d must be updated first. Radius 3 runs d =
            // -3, 3, 5 with (x, y) = (0, 3), (1, 3), (2, 2), then stops at (3, 1).
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    return points;
}

TEST(CircleCost, JumpingOverHiddenPassesDrawsTheSamePoints) {
    constexpr int W = 23, H = 17;
    int cases = 0;
    for (int r : {0, 1, 2, 3, 7, 11, 12, 30, 64, 199, 1000, 4097, 100003}) {
        // Centres sit on either side of the point where the outline becomes visible. With r = 3,
        // cx = -3 just reaches column 0 and -4 misses it; cx = 25 reaches column 22, the last, and
        // 26 misses it.
        for (int cx : {-r - 1, -r, -r / 2, -3, 0, 5, 11, W - 1, W + 4, W + r / 2, W + r - 1, W + r}) {
            for (int cy : {-r, -r / 3, 0, 8, H, H + r - 1}) {
                SCOPED_TRACE(std::to_string(r) + " at " + std::to_string(cx) + "," + std::to_string(cy));
                SurfacePtr s = makeRgb32(W, H);
                gfxFill(s.get(), 0, 0, 0);
                gfxDrawCircleRaw(s.get(), r, cx, cy, 1);
                std::set<std::pair<long long, long long>> drawn;
                for (int x = 0; x < W; ++x)
                    for (int y = 0; y < H; ++y)
                        if (gfxGetPixel(s.get(), x, y)) drawn.insert({x, y});
                // ASSERT ends the test at the first mismatch, so the trace above names the one
                // failing circle.
                ASSERT_EQ(drawn, plainCircle(r, cx, cy, W, H));
                ++cases;
            }
        }
    }
    // The lists give 13 * 12 * 6 = 936 circles; the count shows the loops were not cut short.
    EXPECT_GT(cases, 900);
}

// Radius INT_MAX on a 1x1 surface once took 5.7 s: now a handful of passes.
TEST(CircleCost, HugeRadiusOnATinySurfaceIsBounded) {
    // The outline meets the pixel where centre and radius cancel, as in -INT_MAX + INT_MAX = 0.
    // From INT_MIN the same radius reaches only -1, one column short.
    struct Case {
        const char* name;
        int radius, cx, cy;
        bool lit; // whether the one pixel is on the outline
    } cases[] = {
        {"centred_on_the_pixel", INT_MAX, 0, 0, false},
        {"outline_through_the_pixel", INT_MAX, -INT_MAX, 0, true},
        {"outline_from_above", INT_MAX, 0, INT_MAX, true},
        {"centre_far_away", INT_MAX, INT_MIN, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = makeRgb32(1, 1);
        gfxFill(s.get(), 0, 0, 0);
        const auto start = Clock::now();
        gfxDrawCircleRaw(s.get(), c.radius, c.cx, c.cy, 9);
        // Both writers share one surface and one time limit, so an unlit case needs both of them
        // to leave the pixel at 0.
        gfxDrawCircle(s.get(), c.radius, c.cx, c.cy, 1, 2, 3);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "bounded time (it took 5.7 s)";
        EXPECT_EQ(gfxGetPixel(s.get(), 0, 0) != 0, c.lit);
    }
}

TEST(TransformSizes, ExtremeArgumentsGiveSurfacesOrNull) {
    SurfacePtr src = makeRgb32(5, 3);
    // INT_MIN has no positive counterpart in int, so the angle cannot simply be negated to bring
    // it into range.
    for (int angle : {INT_MIN, INT_MIN + 1, -1, 0, 89, 90, 359, 360, INT_MAX}) {
        SCOPED_TRACE(angle);
        SurfacePtr out(gfxRotate(src.get(), angle));
        ASSERT_TRUE(out);
        // A turned w x h box is at most w + h wide, whatever the angle.
        EXPECT_LE(out->w, 5 + 3);
    }
    // A negative width or height gives null, wherever the corner lies.
    EXPECT_EQ(gfxCrop(src.get(), 0, 0, INT_MIN, 3), nullptr);
    EXPECT_EQ(gfxCrop(src.get(), INT_MAX, INT_MIN, -1, -1), nullptr);
    // A valid size wholly outside the source still gives a surface, and its pixels read 0.
    SurfacePtr far(gfxCrop(src.get(), INT_MAX, INT_MAX, 2, 2));
    ASSERT_TRUE(far);
    EXPECT_EQ(gfxGetPixel(far.get(), 1, 1), 0u);
    SurfacePtr mirrored(gfxMirror(src.get(), INT_MIN));
    ASSERT_TRUE(mirrored);
}

} // namespace

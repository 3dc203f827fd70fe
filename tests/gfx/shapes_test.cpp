// Lines and circles: exact point sets, both writers, and shapes that run off the surface.
#include "gfx.h"
#include "guarded_window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>; // (x, y)
using Points = std::vector<Point>;

// Raw passes a finished pixel value, Mapped passes red, green and blue for the library to convert.
enum class Writer { Raw, Mapped };
const Writer kWriters[] = {Writer::Raw, Writer::Mapped};
const char* writerName(Writer w) { return w == Writer::Raw ? "raw" : "mapped"; }

// On a makeRgb32 surface these give 0x0028C85A, the value expectPoints looks for. It must not be
// 0, or written would miss the pixels.
constexpr Uint8 kR = 40, kG = 200, kB = 90;

// Draws with one of the two flavours in the same colour, so both leave the same values.
using Draw = std::function<void(SDL_Surface*, Writer, int shiftX, int shiftY)>;

// The ends are captured by value and the shift is added at drawing time, so one shape can be drawn
// both in place and on the large canvas. The sum is plain int: ends near INT_MIN or INT_MAX may
// only be drawn with a shift of 0.
Draw line(int x0, int y0, int x1, int y1) {
    return [=](SDL_Surface* s, Writer w, int sx, int sy) {
        if (w == Writer::Raw)
            gfxDrawLineRaw(s, x0 + sx, y0 + sy, x1 + sx, y1 + sy, gfxMapRGB(s, kR, kG, kB));
        else
            gfxDrawLine(s, x0 + sx, y0 + sy, x1 + sx, y1 + sy, kR, kG, kB);
    };
}

Draw circle(int radius, int cx, int cy) {
    return [=](SDL_Surface* s, Writer w, int sx, int sy) {
        if (w == Writer::Raw)
            gfxDrawCircleRaw(s, radius, cx + sx, cy + sy, gfxMapRGB(s, kR, kG, kB));
        else
            gfxDrawCircle(s, radius, cx + sx, cy + sy, kR, kG, kB);
    };
}

// Every non-zero pixel, x-major order; the surface starts all zero.
Points written(SDL_Surface* s) {
    // The loops run in the order in which pairs sort, x before y, so the result compares directly
    // with the output of sorted.
    Points out;
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < s->h; ++y)
            if (gfxGetPixel(s, x, y) != 0) out.emplace_back(x, y);
    return out;
}

// Also drops repeats, because a circle may write one pixel several times while written reports it
// once.
Points sorted(Points p) {
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
}

// Draws on a fresh w x h surface with each writer and checks the pixel set
// and that every written pixel holds the colour.
void expectPoints(const char* name, const Draw& draw, int w, int h, const Points& expected) {
    for (Writer wr : kWriters) {
        SCOPED_TRACE(std::string(name) + " / " + writerName(wr));
        // A new surface for each writer, so pixels left by the first cannot hide ones missed by
        // the second.
        SurfacePtr s = makeRgb32(w, h);
        draw(s.get(), wr, 0, 0);
        const Points got = written(s.get());
        EXPECT_EQ(got, sorted(expected));
        for (const Point& p : got) EXPECT_EQ(gfxGetPixel(s.get(), p.first, p.second), 0x0028C85Au);
    }
}

class Shapes : public ::testing::Test {
protected:
    void SetUp() override { testScreen(); }
};

// Where the exact line falls halfway between two pixels, the step is taken in the direction of
// travel. From (0, 0) to (6, 3), y is 0.5 at x = 1 and becomes 1; walked from the other end, the
// same spot becomes 0. A line and its reverse therefore need not cover the same pixels.
TEST_F(Shapes, line_points_follow_bresenham) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {"shallow_tie_steps_minor", 0, 0, 6, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}},
        {"same_line_reversed", 6, 3, 0, 0, {{6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"steep_leftwards", 4, 0, 1, 7, {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {2, 4}, {2, 5}, {1, 6}, {1, 7}}},
        {"diagonal_backwards", 5, 5, 0, 0, {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {"anti_diagonal", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"horizontal_leftwards", 7, 2, 3, 2, {{7, 2}, {6, 2}, {5, 2}, {4, 2}, {3, 2}}},
        {"vertical_upwards", 1, 6, 1, 2, {{1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}}},
        {"single_point", 3, 4, 3, 4, {{3, 4}}},
    };
    // 9 x 8 holds every listed point, so clipping plays no part here.
    for (const Case& c : cases) expectPoints(c.name, line(c.x0, c.y0, c.x1, c.y1), 9, 8, c.expected);
}

// Radius 1 makes a single pass at x = 0, y = 1 and leaves a plus. Radius 0 also makes one pass,
// with all eight writes on the centre, and a negative radius makes none.
TEST_F(Shapes, circle_points_follow_midpoint_steps) {
    struct Case {
        const char* name;
        int radius, cx, cy;
        Points expected;
    } cases[] = {
        // Passes x = 0, 1, 2 with y = 3, 3, 2: 24 writes on 16 pixels.
        {"radius_3",
         3,
         10,
         10,
         {{10, 13}, {13, 10}, {10, 7}, {7, 10},                                 // x 0
          {11, 13}, {13, 11}, {9, 13}, {13, 9}, {9, 7}, {7, 9}, {11, 7}, {7, 11}, // x 1
          {12, 12}, {8, 12}, {12, 8}, {8, 8}}},                                  // x 2
        {"radius_1_is_a_plus", 1, 4, 5, {{4, 6}, {5, 5}, {4, 4}, {3, 5}}},
        {"radius_0_is_the_centre", 0, 6, 2, {{6, 2}}},
        {"negative_radius_draws_nothing", -1, 6, 2, {}},
    };
    for (const Case& c : cases) expectPoints(c.name, circle(c.radius, c.cx, c.cy), 21, 21, c.expected);
}

TEST_F(Shapes, circle_radius_3_reaches_its_extremes) {
    SurfacePtr s = makeRgb32(21, 21);
    gfxDrawCircleRaw(s.get(), 3, 10, 10, 1);
    const Points p = written(s.get());
    // Starts inverted so the first point sets all four; with nothing drawn they keep these values
    // and the checks fail.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (const Point& q : p) {
        left = std::min(left, q.first);
        right = std::max(right, q.first);
        top = std::min(top, q.second);
        bottom = std::max(bottom, q.second);
    }
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 13);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 13);
    EXPECT_EQ(gfxGetPixel(s.get(), 10, 7), 1u);  // topmost on the centre column
    EXPECT_EQ(gfxGetPixel(s.get(), 13, 10), 1u); // rightmost on the centre row
}

// The points of the whole shape: drawn shifted into the middle of a canvas
// big enough to hold all of it, then shifted back and cut to w x h.
Points unclippedWithin(const Draw& draw, Writer wr, int w, int h) {
    // The canvas covers -200 to 199 on both axes, and every shape passed in must fit. The circle
    // of radius 100 at x = -90, for example, reaches -190. A shape cut by the canvas would be
    // compared with clipped output instead of the whole outline.
    constexpr int kShift = 200;
    static SurfacePtr canvas = makeRgb32(2 * kShift, 2 * kShift); // one, cleared per shape
    // The static canvas still holds the previous shape.
    SDL_FillRect(canvas.get(), nullptr, 0);
    draw(canvas.get(), wr, kShift, kShift);
    Points inside;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (gfxGetPixel(canvas.get(), x + kShift, y + kShift) != 0) inside.emplace_back(x, y);
    return inside;
}

TEST_F(Shapes, shapes_off_the_surface_write_only_their_visible_points) {
    constexpr int kW = 12, kH = 9;
    struct Case {
        const char* name;
        Draw draw;
    } cases[] = {
        {"line_across_everything", line(-5, -3, 16, 11)},
        {"line_leaves_right", line(2, 3, 40, 6)},
        {"line_leaves_bottom_slowly", line(0, 0, 90, 20)},
        {"line_steep_enters_from_top", line(-2, -30, 6, 12)},
        {"line_steep_leaves_top", line(5, 8, 9, -50)},
        {"line_steep_drifts_out_right", line(8, -10, 14, 20)},
        {"line_steep_drifts_out_left", line(3, 0, -2, 12)},
        {"line_leftwards_from_far_right", line(60, 2, -30, 5)},
        {"line_far_start_shallow", line(-190, -60, 11, 8)},
        {"line_far_start_steep", line(-50, -195, 10, 8)},
        {"line_far_start_tie", line(-90, -45, 10, 5)},
        {"line_diagonal_through_corners", line(-20, -20, 40, 40)},
        {"line_beside_left", line(-5, 0, -1, 7)},
        {"line_below", line(0, 9, 11, 20)},
        {"circle_larger_than_surface", circle(6, 2, 3)},
        {"circle_centre_far_left", circle(100, -90, 4)},
        {"circle_centre_below", circle(5, 6, 12)},
        {"circle_over_right_edge", circle(5, 9, 4)},
        {"circle_over_bottom_edge", circle(4, 3, 7)},
        {"circle_around_the_surface", circle(30, 5, 4)},
        {"circle_beside", circle(3, -10, 4)},
    };
    for (const Case& c : cases) {
        for (Writer wr : kWriters) {
            SCOPED_TRACE(std::string(c.name) + " / " + writerName(wr));
            // The margin is 8 pixels wide, so a near miss leaves a mark: a point at x = -1 would
            // land in the parent's column 7.
            GuardedWindow win(kW, kH);
            c.draw(win.view.get(), wr, 0, 0);
            // Equality catches both missing and extra points, but only inside the view; the guard
            // check covers the pixels around it.
            EXPECT_EQ(written(win.view.get()), sorted(unclippedWithin(c.draw, wr, kW, kH)));
            EXPECT_TRUE(win.guardIntact());
        }
    }
}

// The walk jumps over the stretch before the surface in one go; from starts
// all round, in every direction and slope, it must land where stepping would.
TEST_F(Shapes, lines_from_far_starts_land_where_stepping_would) {
    constexpr int kW = 12, kH = 9;
    // Two ends lie beyond the surface, so those lines may have to leave it as well as enter it.
    const Point ends[] = {{0, 0}, {11, 8}, {5, 4}, {3, 20}, {30, 2}};
    // The uneven steps of 29 and 31 vary the slopes: 14 * 13 starts with 5 ends make 910 lines,
    // all within the canvas's reach.
    for (int x0 = -190; x0 <= 190; x0 += 29) {
        for (int y0 = -190; y0 <= 190; y0 += 31) {
            for (const Point& end : ends) {
                SCOPED_TRACE("from (" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" +
                             std::to_string(end.first) + ", " + std::to_string(end.second) + ")");
                const Draw draw = line(x0, y0, end.first, end.second);
                GuardedWindow win(kW, kH);
                draw(win.view.get(), Writer::Raw, 0, 0);
                // Stops at the first mismatch, and the trace gives both ends of that line.
                ASSERT_EQ(written(win.view.get()),
                          sorted(unclippedWithin(draw, Writer::Raw, kW, kH)));
            }
        }
    }
}

// Ends at the limits of int: differences and error terms need more than 32
// bits, and only the visible stretch may be walked.
TEST_F(Shapes, lines_between_extreme_ends_stay_exact) {
    constexpr int kW = 7, kH = 5;
    // Expected points are listed directly, because shifting these ends onto the canvas would
    // overflow int.
    Points row3, column4, diagonal;
    for (int x = 0; x < kW; ++x) row3.emplace_back(x, 3);
    for (int y = 0; y < kH; ++y) column4.emplace_back(4, y);
    // The diagonal leaves through the bottom after 5 rows, before it reaches columns 5 and 6.
    for (int t = 0; t < kH; ++t) diagonal.emplace_back(t, t);
    struct Case {
        const char* name;
        // From INT_MIN to INT_MAX the difference is 4294967295, about twice what an int holds.
        int x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {"horizontal", INT_MIN, 3, INT_MAX, 3, row3},
        {"horizontal_leftwards", INT_MAX, 3, INT_MIN, 3, row3},
        {"vertical", 4, INT_MIN, 4, INT_MAX, column4},
        {"diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
        {"diagonal_backwards", INT_MAX, INT_MAX, INT_MIN, INT_MIN, diagonal},
        {"both_ends_far_right", INT_MAX - 1, 0, INT_MAX, 4, {}},
    };
    for (const Case& c : cases) {
        for (Writer wr : kWriters) {
            SCOPED_TRACE(std::string(c.name) + " / " + writerName(wr));
            GuardedWindow win(kW, kH);
            line(c.x0, c.y0, c.x1, c.y1)(win.view.get(), wr, 0, 0);
            EXPECT_EQ(written(win.view.get()), sorted(c.expected));
            EXPECT_TRUE(win.guardIntact());
        }
    }
}

TEST_F(Shapes, circle_with_extreme_centre_draws_nothing) {
    GuardedWindow win(6, 6);
    // The outline passes both ends of int, at INT_MAX + 5 and INT_MIN - 5, so its points must be
    // computed in a wider type or they wrap round.
    gfxDrawCircleRaw(win.view.get(), 5, INT_MAX, INT_MIN, 1);
    // The nearest the outline gets on either axis is INT_MIN + INT_MAX = -1, one short of the
    // view.
    gfxDrawCircleRaw(win.view.get(), INT_MAX, INT_MIN, INT_MIN, 1);
    EXPECT_TRUE(written(win.view.get()).empty());
    EXPECT_TRUE(win.guardIntact());
}

TEST_F(Shapes, mapped_writer_narrows_to_a_16_bit_surface) {
    SurfacePtr s = makeSurface(4, 1, 16);
    // Full red becomes 31 << 11 and full blue 31, together 0xF81F; the colour is converted to the
    // surface's format, not stored as 0xFF00FF.
    gfxDrawLine(s.get(), 0, 0, 3, 0, 255, 0, 255);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gfxGetPixel(s.get(), x, 0), 0xF81Fu); // 5-6-5 magenta
}

// These calls return nothing, so reaching the end is the test. The mapped ones must check the
// surface before they use its format.
TEST_F(Shapes, null_surface_is_ignored) {
    gfxDrawLine(nullptr, 0, 0, 3, 3, 1, 2, 3);
    gfxDrawLineRaw(nullptr, 0, 0, 3, 3, 1);
    gfxDrawCircle(nullptr, 2, 3, 3, 1, 2, 3);
    gfxDrawCircleRaw(nullptr, 2, 3, 3, 1);
}

} // namespace

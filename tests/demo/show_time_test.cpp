// The page's ?at= and ?from= numbers made a place in the show: clamped, never overflowing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "demo.h"

namespace {

// NaN compares false with everything, so a clamp built only on less-than and greater-than would
// let it through; its row expects 0, like the negatives.
TEST(ShowMicroseconds, AnyNumberBecomesATimeInTheShow) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* name;
        double seconds;
        // Whole microseconds, 0 to 141000000. 1.0000004 s is 1000000.4 us and gives 1000000, while
        // 1e18 s would be 1e24 us, beyond a 64-bit integer, so the limit has to apply before the
        // conversion.
        long long us;
    } cases[] = {
        {"zero", 0, 0},
        {"a_time_in_the_show", 50.5, 50500000},
        {"last_millisecond_kept_exact", 140.999, 140999000},
        {"a_microsecond_rounded", 1.0000004, 1000000},
        {"the_end", 141, 141000000},
        {"just_past_the_end", 141.0000001, 141000000},
        {"past_the_end_of_a_32_bit_ms_clock", 1.6e11, 141000000},
        {"past_the_end_of_a_64_bit_us_count", 1e18, 141000000},
        {"largest_double", std::numeric_limits<double>::max(), 141000000},
        {"infinity", inf, 141000000},
        {"negative", -5, 0},
        {"minus_infinity", -inf, 0},
        {"negative_zero", -0.0, 0},
        {"nan", std::nan(""), 0},
        {"smallest_positive", std::numeric_limits<double>::denorm_min(), 0},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing row by name.
    for (const Case& c : cases) EXPECT_EQ(showMicroseconds(c.seconds), c.us) << c.name;
}

} // namespace

// A time from outside the program (the page's query string) made a safe place in the show.
#include "demo.h"

long long showMicroseconds(double seconds) {
    constexpr long long kEndUs = 1000000LL * kEndTick / kTicksPerSecond;
    if (!(seconds > 0)) return 0; // NaN too
    // Compared as a double first: a huge number (or infinity) must never reach the conversion.
    if (seconds * 1e6 >= static_cast<double>(kEndUs)) return kEndUs;
    return static_cast<long long>(seconds * 1e6 + 0.5);
}

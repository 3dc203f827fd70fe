// Numbers on the command line, one rule for the demo and the capture tool: plain decimals.
#include <cctype>

#include "player.h"

bool isPlainDecimal(const char* text, bool fraction) {
    size_t digits = 0, points = 0;
    for (const char* p = text; *p; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) ++digits;
        else if (*p == '.' && fraction) ++points;
        else return false;
    }
    return digits > 0 && points <= 1;
}

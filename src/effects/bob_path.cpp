// Bob paths: figure-of-eight Lissajous curves of 512 points, one point per drawn frame.
#include <cmath>

#include "bob_trails.h"

// The sums are evaluated strictly left to right in double and truncated; the
// degree-to-radian constant is 0.0174532, not pi/180, on purpose: a few points
// (for kind 1, point 256 gives x 136) depend on it.
void Bob::makePath(int kind) {
    if (kind < 1 || kind > 4) return;
    for (int i = 0; i < kPathLength; ++i) {
        const double a = (i * 0.703125) * 0.0174532; // 360/512 degrees per point
        const double s1 = std::sin(a);
        const double s2 = std::sin(a + a);
        double x = 0, y = 0;
        switch (kind) {
        case 1: x = s2 * 140 * 0.5 + 70 + 22 + 45; y = s1 * 60 * 0.5 + 30 + 71 + 1; break;
        case 2: x = s1 * 60 * 0.5 + 30 + 1 + 45; y = s2 * 140 * 0.5 + 70 + 1; break;
        case 3: x = s1 * 140 * 0.5 + 70 + 51 + 40; y = s2 * 60 * 0.5 + 30 + 1; break;
        case 4: x = s2 * 60 * 0.5 + 30 + 51 + 100; y = s1 * 140 * 0.5 + 70 + 1; break;
        }
        pathX[i] = static_cast<Sint32>(x);
        pathY[i] = static_cast<Sint32>(y);
    }
}

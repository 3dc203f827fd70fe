// fire_scale: the fire's (sum * multiplier) / divisor for any pair, with no 64-bit overflow.
#ifndef FIRE_SCALE_H
#define FIRE_SCALE_H

#include <SDL.h>

// The exact quotient, truncated toward zero and kept to 32 bits as a heat
// cell keeps it. With hand-set heats and pair, sum * multiplier can need 66
// bits, so the sum is split by the divisor first: sum = q * d + r, where r
// takes the sign of the sum, makes sum * m / d = q * m + r * m / d exactly
// (both parts have the same sign). |r * m| < 2^62, and q * m is only needed
// modulo 2^32. The divisor must not be 0; the sum is within 4 * 2^31.
inline Sint32 fireScale(Sint64 sum, Sint32 multiplier, Sint32 divisor) {
    const Sint64 q = sum / divisor, r = sum % divisor;
    const Uint64 whole = Uint64(q) * Uint64(Sint64(multiplier)); // modulo 2^64
    return Sint32(Uint32(whole + Uint64(r * multiplier / divisor)));
}

// The fast spread's new heat for each sum of four heats 0..255 (s = 0 ..
// kFireSums - 1): entry s is s * multiplier / divisor, found as the column
// forms find it, by a factor and a shift checked exact for every such sum.
// False, and the table as it was, when the pair has no such factor and
// shift (or lets a heat leave 0..255): then the spread takes the plain form.
constexpr int kFireSums = 4 * 255 + 1;
bool fireSumHeats(Sint32 multiplier, Sint32 divisor, Uint8 (&heats)[kFireSums]);

#endif

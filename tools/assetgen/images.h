// The demo's pictures, each drawn from code into a canvas.
#ifndef ASSETGEN_IMAGES_H
#define ASSETGEN_IMAGES_H

#include "assetgen.h"

const Rgb kKeyGreen{0, 255, 0}; // transparent in the keyed pictures; never used as a colour

Canvas titleLogo(); // "ZORVANE", opaque on black, at most 200 pixels wide
Canvas titleLetters(int first, int count); // some of its letters, drawn the same way
Canvas zarEmblem(); // a die on the key colour, drawn twice beside the last greeting
Canvas bobBall();   // a shaded ball on the key colour

#endif

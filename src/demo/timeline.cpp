// The scene timeline: what each half-second tick shows.
#include "demo.h"

void drawTimeline() {}

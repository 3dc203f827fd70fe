/* clock.h: the one clock every device model of the emulated handheld follows. */
#ifndef GP2X_HARNESS_CLOCK_H
#define GP2X_HARNESS_CLOCK_H

#include <stdint.h>

/* Nanoseconds on the host's monotonic clock. The refresh, the sound device's
 * playing and the pad's schedule all take "now" from here and nowhere else,
 * so that a clock of modelled time can later stand in for it in one place. */
int64_t harness_now_ns(void);

#endif

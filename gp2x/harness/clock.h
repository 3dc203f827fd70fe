/* clock.h: the one clock every device model of the emulated handheld follows. */
#ifndef GP2X_HARNESS_CLOCK_H
#define GP2X_HARNESS_CLOCK_H

#include <stdint.h>

/* Nanoseconds on the handheld's clock. The refresh, the sound device's
 * playing and the pad's schedule all take "now" from here and nowhere else.
 * It is the host's monotonic clock, or in a timed run the modelled CPU's:
 * the cycles it has run at 200 MHz plus the time it has slept. */
int64_t harness_now_ns(void);

/* The host's monotonic clock, for what limits the run itself (--timeout). */
int64_t harness_host_ns(void);

/* Makes the run a timed one: creates the clock page at path, which the cycle
 * model in qemu maps through the environment. 0, or -1 with errno. */
int harness_clock_timed(const char *path);
int harness_clock_is_timed(void);

/* A timed run's sleep: the program's clock moves on by ns at once. */
void harness_clock_slept(int64_t ns);

/* A timed run's next device event (INT64_MAX: none): the cycle model stops
 * the program there until this is called again with a later one. */
void harness_clock_hold(int64_t at_ns);
/* Nonzero while the program waits at the event named. */
int harness_clock_holding(void);

#endif

/* clock.c: the emulated handheld's clock: the host's monotonic time. */
#include "clock.h"

#include <time.h>

int64_t harness_now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

/* timed_clock: the handheld's own clock for a timed run, shared by the cycle model in qemu and the harness outside it. */
/*
 * In a timed run the program's clock is the modelled CPU's: the cycles it
 * has run at 200 MHz, plus the time it slept, which the harness adds as the
 * handheld's kernel would have let it pass. One page, a file both map:
 * the plugin writes `cycles` as blocks run; the harness reads it to drive the
 * display's refresh, the sound device and the pad, and adds to `idle_cycles`
 * when it answers a sleep. qemu's own gettimeofday, which answers the
 * program's, is replaced by one reading this page (the plugin is also
 * preloaded into qemu for that).
 *
 * The program reads VSYNC from memory, with no system call the harness
 * could answer at the right moment, and the harness looks at the page only
 * now and then by the host's clock. So the two go in step at each device
 * event: the harness names the next one in `hold_at` (a VSYNC edge, a pad
 * event), and the plugin stops the program there until the harness has
 * moved its devices on and named the next. A blank of half a millisecond
 * is then seen, or missed, exactly as on the handheld, however busy the host.
 */
#ifndef TIMED_CLOCK_H
#define TIMED_CLOCK_H

#include <stdint.h>

#define TIMED_CLOCK_ENV "ARMCYCLES_CLOCK" /* the page's file */
#define TIMED_CLOCK_HZ 200000000ull        /* the ARM920T's clock */
#define TIMED_CLOCK_NS_PER_CYCLE (1000000000ull / TIMED_CLOCK_HZ)
#define TIMED_CLOCK_EPOCH 1160000000ull    /* seconds: a fixed date, so runs repeat exactly */

struct timed_clock_page {
    volatile uint64_t cycles;      /* run by the CPU, written by the plugin */
    volatile uint64_t idle_cycles; /* slept, written by the harness */
    volatile uint32_t ready;       /* set by the plugin once it counts */
    volatile uint32_t holding;     /* set by the plugin while it waits at hold_at */
    volatile uint64_t hold_at;     /* cycles + idle_cycles of the harness's next event; 0: none */
};

/* Maps the page named by the environment; 0 if there is none (an untimed run), -1 on error. */
int timed_clock_open(void);

/* The page, or null when the run is not timed. */
struct timed_clock_page *timed_clock_page(void);

/* Microseconds since the program started, on the handheld's clock. */
static inline uint64_t timed_clock_us(const struct timed_clock_page *p) {
    return (p->cycles + p->idle_cycles) / (TIMED_CLOCK_HZ / 1000000);
}

#endif

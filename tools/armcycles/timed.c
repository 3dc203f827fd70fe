/* timed: the modelled cycles as the program's clock, split by phase, one line of cycles.txt a flip. */
#include "timed.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "phases.h"
#include "timed_clock.h"

static int on;
static FILE *out;
static struct timed_clock_page *page;
static uint64_t last[PHASE_COUNT], last_slept;
static int in_loop; /* the show's loop has been entered: start-up is over */

int timed_on(void) { return on; }

int timed_start(const char *phases_path, const char *cycles_path, const char *memory) {
    char err[300];
    if (timed_clock_open() < 0 || !(page = timed_clock_page())) {
        fprintf(stderr, "armcycles: a timed run needs the clock page named by %s\n", TIMED_CLOCK_ENV);
        return -1;
    }
    if (phases_load(phases_path, err, sizeof err) < 0) {
        fprintf(stderr, "armcycles: %s\n", err);
        return -1;
    }
    out = fopen(cycles_path, "w");
    if (!out) {
        fprintf(stderr, "armcycles: %s: cannot write it\n", cycles_path);
        return -1;
    }
    setvbuf(out, NULL, _IOLBF, 0); /* the run ends by exec or a kill, with no exit to flush at */
    fprintf(out, "# memory %s\n", memory);
    page->cycles = 0;
    page->ready = 1;
    on = 1;
    return 0;
}

/* Starts the next frame's count here: what came before was not its. */
static void restart_count(void) {
    const uint64_t *tot = phases_totals();
    for (int p = 0; p < PHASE_COUNT; ++p) last[p] = tot[p];
    last_slept = page->idle_cycles;
}

/* A flip of the show's loop gets its line; one of the start-up's (the
 * "Loading" screen, a --from's landing picture) only starts the next count. */
static void flip_line(void) {
    const int of_show = phases_within(PHASE_FRAME);
    const uint64_t *tot = phases_totals();
    uint64_t d[PHASE_COUNT];
    for (int p = 0; p < PHASE_COUNT; ++p) {
        d[p] = tot[p] - last[p];
        last[p] = tot[p];
    }
    const uint64_t slept = page->idle_cycles;
    const uint64_t idle = d[PHASE_IDLE] + (slept - last_slept);
    last_slept = slept;
    if (!of_show) return;
    const uint64_t busy = d[PHASE_DRAW] + d[PHASE_FLIP] + d[PHASE_MUSIC] + d[PHASE_SOUND] + d[PHASE_EVENTS];
    const uint64_t ns = (page->cycles + slept) * TIMED_CLOCK_NS_PER_CYCLE;
    fprintf(out, "%" PRIu64 ".%03" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64
                 " %" PRIu64 "\n",
            ns / 1000000, ns / 1000 % 1000, busy, d[PHASE_DRAW], d[PHASE_FLIP], d[PHASE_MUSIC], d[PHASE_SOUND],
            d[PHASE_EVENTS], idle);
}

static int hold_broken; /* the harness stopped answering: run on rather than hang */

static uint64_t host_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}

/* Waits at the harness's event until it has moved its devices on. */
static void hold(void) {
    const uint64_t since = host_ms();
    page->holding = 1;
    while (page->hold_at && page->cycles + page->idle_cycles >= page->hold_at) {
        if (host_ms() - since > 10000) {
            fprintf(stderr, "armcycles: the harness has not moved its devices on in 10 s; running on without it\n");
            hold_broken = 1;
            break;
        }
        struct timespec nap = {0, 20000};
        nanosleep(&nap, NULL);
    }
    page->holding = 0;
}

void timed_block(uint32_t vaddr, int phase_entry, uint32_t call_return, uint64_t cycles) {
    page->cycles = cycles;
    if (page->hold_at && !hold_broken && cycles + page->idle_cycles >= page->hold_at) hold();
    if (phases_block(vaddr, phase_entry, call_return, cycles) == PHASE_FLIP) flip_line();
    if (!in_loop && phase_entry == PHASE_FRAME) {
        /* The first frame of the loop counts from its own start, not from the
         * last flip of the start-up: loading and preparing are not a frame. */
        in_loop = 1;
        restart_count();
    }
}

void timed_finish(uint64_t cycles) {
    if (!on) return;
    page->cycles = cycles;
    if (fflush(out) != 0 || ferror(out)) fprintf(stderr, "armcycles: cycles.txt: a write failed\n");
    fclose(out);
    out = NULL;
    on = 0;
}

/* clock.c: the emulated handheld's clock: the host's monotonic time, or the cycle model's in a timed run. */
#include "clock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "../../tools/armcycles/timed_clock.h"

static struct timed_clock_page *page;

int64_t harness_host_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int64_t harness_now_ns(void) {
    if (!page) return harness_host_ns();
    return (int64_t)((page->cycles + page->idle_cycles) * TIMED_CLOCK_NS_PER_CYCLE);
}

int harness_clock_timed(const char *path) {
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    void *p = MAP_FAILED;
    if (ftruncate(fd, 4096) == 0) p = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return -1;
    page = p;
    return 0;
}

int harness_clock_is_timed(void) { return page != NULL; }

void harness_clock_slept(int64_t ns) {
    if (page && ns > 0) page->idle_cycles += (uint64_t)ns / TIMED_CLOCK_NS_PER_CYCLE;
}

void harness_clock_hold(int64_t at_ns) {
    if (!page) return;
    page->hold_at = at_ns == INT64_MAX || at_ns < 0
                        ? 0
                        : ((uint64_t)at_ns + TIMED_CLOCK_NS_PER_CYCLE - 1) / TIMED_CLOCK_NS_PER_CYCLE;
}

int harness_clock_holding(void) { return page && page->holding; }

/* timed_clock: the shared page, and the gettimeofday that qemu calls for the program, answered from it. */
#define _GNU_SOURCE
#include "timed_clock.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

static struct timed_clock_page *page;

int timed_clock_open(void) {
    const char *path = getenv(TIMED_CLOCK_ENV);
    if (!path || !*path) return 0;
    if (page) return 0;
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    void *p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size >= sizeof *page)
        p = mmap(NULL, sizeof *page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return -1;
    page = p;
    return 0;
}

struct timed_clock_page *timed_clock_page(void) { return page; }

/* qemu answers the program's gettimeofday with its own call to this. */
__attribute__((visibility("default"))) int gettimeofday(struct timeval *tv, void *tz) {
    static int (*real)(struct timeval *, void *);
    if (!page || !page->ready) {
        if (!real) real = (int (*)(struct timeval *, void *))dlsym(RTLD_NEXT, "gettimeofday");
        return real(tv, tz);
    }
    const uint64_t us = timed_clock_us(page);
    tv->tv_sec = (time_t)(TIMED_CLOCK_EPOCH + us / 1000000);
    tv->tv_usec = (suseconds_t)(us % 1000000);
    return 0;
}

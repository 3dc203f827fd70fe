/* display.c: the display controller's picture registers, the VSYNC input of a modelled refresh, and frames.txt. */
#include "display.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const uint32_t kWatched[DISPLAY_WATCHED] = {REG_MLC_STL_OADRL, REG_MLC_STL_OADRH, REG_MLC_STL_EADRL,
                                                   REG_MLC_STL_EADRH};
static const char *const kNames[DISPLAY_WATCHED] = {"MLC_STL_OADRL", "MLC_STL_OADRH", "MLC_STL_EADRL",
                                                    "MLC_STL_EADRH"};

/* The panel draws 240 lines of a 251-line frame: the blank is the other 11. */
#define LINES_SHOWN 240
#define LINES_ALL 251

static uint16_t reg(const struct display *d, uint32_t at) { return __atomic_load_n(&d->regs[at / 2], __ATOMIC_ACQUIRE); }

static void set_vsync(struct display *d, int high) {
    volatile uint16_t *p = &d->regs[REG_GPIOB_PINLVL / 2];
    if (high)
        __atomic_fetch_or(p, GPIOB_VSYNC, __ATOMIC_RELEASE);
    else
        __atomic_fetch_and(p, (uint16_t)~GPIOB_VSYNC, __ATOMIC_RELEASE);
}

static uint64_t fnv1a(const unsigned char *p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

static void write_all(int fd, const void *data, size_t n) {
    const char *p = data;
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= (size_t)w;
    }
}

/* What the display reads at a picture address: the framebuffer driver's page,
 * the handheld's memory, or nothing (black) outside it. */
static void read_picture(struct display *d, uint32_t address) {
    if (address == MEM_FB_PICTURE && d->fb_mem)
        memcpy(d->snapshot, d->fb_mem, FB_PAGE_BYTES);
    else if (d->ram && address <= MEM_RAM_BYTES - FB_PAGE_BYTES)
        memcpy(d->snapshot, d->ram + address, FB_PAGE_BYTES);
    else
        memset(d->snapshot, 0, FB_PAGE_BYTES);
}

static void record(struct display *d, int64_t when_ns, const char *kind) {
    long long ms = (when_ns - *d->t0) / 1000000;
    uint64_t hash = fnv1a(d->snapshot, FB_PAGE_BYTES);
    dprintf(d->frames_txt, "%" PRIu64 " %lld %016" PRIx64 " %s\n", d->flips, ms < 0 ? 0 : ms, hash, kind);
    if (d->frames_raw >= 0) write_all(d->frames_raw, d->snapshot, FB_PAGE_BYTES);
    ++d->flips;
}

static uint32_t picture_address(const struct display *d) {
    return (uint32_t)reg(d, REG_MLC_STL_OADRH) << 16 | reg(d, REG_MLC_STL_OADRL);
}

/* Looks at the registers; a new picture address is a flip of this kind. */
static void look(struct display *d, int64_t now_ns, const char *kind) {
    int moved = 0;
    for (int i = 0; i < DISPLAY_WATCHED; ++i) {
        uint16_t v = reg(d, kWatched[i]);
        if (v == d->seen[i]) continue;
        d->written[i] = 1;
        if (kWatched[i] == REG_MLC_STL_OADRL || kWatched[i] == REG_MLC_STL_OADRH) moved = 1;
        d->seen[i] = v;
    }
    if (!moved) return;
    read_picture(d, picture_address(d));
    record(d, now_ns, kind);
}

void display_init(struct display *d, int refresh_hz, int64_t now_ns, const unsigned char *fb_mem,
                  const struct fb_model *fb, unsigned char *ram, volatile uint16_t *regs) {
    d->refresh_hz = refresh_hz;
    d->period_ns = 1000000000LL / refresh_hz;
    d->blank_ns = d->period_ns * (LINES_ALL - LINES_SHOWN) / LINES_ALL;
    d->base_ns = now_ns;
    d->refresh_no = 0;
    d->in_blank = 0;
    d->program_pid = 0;
    d->fb_mem = fb_mem;
    d->fb = fb;
    d->ram = ram;
    d->regs = regs;
    d->flips = 0;
    d->handed_over = 0;
    if (!regs) return;
    regs[REG_MLC_STL_OADRL / 2] = regs[REG_MLC_STL_EADRL / 2] = (uint16_t)MEM_FB_PICTURE;
    regs[REG_MLC_STL_OADRH / 2] = regs[REG_MLC_STL_EADRH / 2] = (uint16_t)(MEM_FB_PICTURE >> 16);
    set_vsync(d, 0);
    for (int i = 0; i < DISPLAY_WATCHED; ++i) {
        d->at_start[i] = d->seen[i] = reg(d, kWatched[i]);
        d->written[i] = 0;
    }
}

void display_set_program(struct display *d, int pid) { d->program_pid = pid; }

/* The program's time on a processor so far (the first field of schedstat), or -1. */
static int64_t program_cpu_ns(const struct display *d) {
    char path[64], text[128];
    if (d->program_pid <= 0) return -1;
    snprintf(path, sizeof path, "/proc/%d/schedstat", d->program_pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    long long ran = -1;
    if (!fgets(text, sizeof text, f) || sscanf(text, "%lld", &ran) != 1) ran = -1;
    fclose(f);
    return ran;
}

int64_t display_next_ns(const struct display *d) {
    if (!d->regs || d->handed_over) return INT64_MAX;
    int64_t end = d->base_ns + (d->refresh_no + 1) * d->period_ns;
    return d->in_blank ? d->blank_end_ns : end - d->blank_ns;
}

/* Lengthens the blank by the time the program was kept off the processor in
 * it, up to a refresh: a stopped program does not hold the panel still. */
static int blank_over(struct display *d, int64_t now_ns, int64_t end) {
    if (now_ns < d->blank_end_ns) return 0;
    int64_t ran = program_cpu_ns(d);
    if (ran < 0 || d->blank_cpu_at_start < 0) return 1;
    int64_t owed = d->blank_ns - (ran - d->blank_cpu_at_start);
    if (owed <= 0 || now_ns >= end + d->period_ns) return 1;
    d->blank_end_ns = now_ns + owed;
    return 0;
}

void display_advance(struct display *d, int64_t now_ns) {
    if (!d->regs || d->handed_over) return;
    for (;;) {
        int64_t end = d->base_ns + (d->refresh_no + 1) * d->period_ns;
        if (!d->in_blank) {
            if (now_ns < end - d->blank_ns) return;
            look(d, now_ns, "late");
            set_vsync(d, 1);
            d->in_blank = 1;
            d->blank_cpu_at_start = program_cpu_ns(d);
            d->blank_end_ns = end;
        } else {
            if (!blank_over(d, now_ns, end)) return;
            /* Lowered first: a write the program made after seeing it high
             * still counts as inside the blank. */
            set_vsync(d, 0);
            look(d, now_ns, "vblank");
            d->in_blank = 0;
            ++d->refresh_no;
            /* A supervisor held up for several refreshes does not replay them. */
            if (now_ns >= end + d->period_ns) d->refresh_no = (now_ns - d->base_ns) / d->period_ns;
        }
    }
}

void display_fb_flip(struct display *d, int64_t when_ns, uint32_t yoffset, const char *kind) {
    /* The framebuffer's pans only show while the controller reads its page. */
    if (d->regs && picture_address(d) != MEM_FB_PICTURE) return;
    memcpy(d->snapshot, d->fb_mem + (size_t)yoffset * FB_LINE_BYTES, FB_PAGE_BYTES);
    record(d, when_ns, kind);
}

void display_hand_over(struct display *d, int64_t now_ns) {
    if (!d->regs || d->handed_over) return;
    look(d, now_ns, d->in_blank ? "vblank" : "late");
    for (int i = 0; i < DISPLAY_WATCHED; ++i) d->at_hand_over[i] = d->seen[i];
    d->handed_over = 1;
}

const unsigned char *display_shown(struct display *d) {
    if (d->regs && picture_address(d) != MEM_FB_PICTURE)
        read_picture(d, picture_address(d));
    else
        memcpy(d->snapshot, d->fb_mem + (size_t)d->fb->yoffset * FB_LINE_BYTES, FB_PAGE_BYTES);
    return d->snapshot;
}

void display_report_registers(const struct display *d, int fd) {
    if (!d->regs) return;
    for (int i = 0; i < DISPLAY_WATCHED; ++i) {
        if (!d->written[i]) continue;
        uint16_t end = d->handed_over ? d->at_hand_over[i] : d->seen[i];
        dprintf(fd, "%s 0x%04x 0x%04x\n", kNames[i], d->at_start[i], end);
    }
}

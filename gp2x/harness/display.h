/* display.h: the MMSP2's display as /dev/mem shows it: the picture-address registers, the VSYNC input that follows a modelled refresh, and the record of every picture shown. */
#ifndef GP2X_HARNESS_DISPLAY_H
#define GP2X_HARNESS_DISPLAY_H

#include <stddef.h>
#include <stdint.h>

#include "fb.h"

/* Physical addresses, as /dev/mem's offsets. */
#define MEM_RAM_BYTES 0x4000000u    /* the handheld's 64 MB */
#define MEM_REGS_AT 0xC0000000u     /* the MMSP2's registers */
#define MEM_REGS_BYTES 0x10000u
#define MEM_FB_PICTURE 0x03101000u  /* where mmsp2fb keeps its page (PA_FB0_BASE + a page) */

#define REG_GPIOB_PINLVL 0x1182u
#define GPIOB_VSYNC 0x10u
#define REG_MLC_STL_OADRL 0x290Eu
#define REG_MLC_STL_OADRH 0x2910u
#define REG_MLC_STL_EADRL 0x2912u
#define REG_MLC_STL_EADRH 0x2914u

#define DISPLAY_WATCHED 4 /* the picture-address registers */

struct display {
    /* The refresh: blank k runs from base + k*period - blank to base + k*period. */
    int refresh_hz;
    int64_t period_ns, blank_ns, base_ns;
    int64_t refresh_no;
    int in_blank;
    /* The blank is timed in the program's own running time: a host that
     * takes the processor from qemu inside the blank lengthens it, so a
     * program watching VSYNC always gets a whole blank to see it in. */
    int program_pid;           /* qemu's main thread, or 0 before it runs */
    int64_t blank_cpu_at_start; /* its running time as the blank began */
    int64_t blank_end_ns;       /* when the blank ends, as last reckoned */

    const unsigned char *fb_mem; /* /dev/fb0's memory, the driver's page at MEM_FB_PICTURE */
    const struct fb_model *fb;
    unsigned char *ram;          /* /dev/mem's first MEM_RAM_BYTES, or null without /dev/mem */
    volatile uint16_t *regs;     /* /dev/mem at MEM_REGS_AT, or null */
    uint16_t at_start[DISPLAY_WATCHED], seen[DISPLAY_WATCHED];
    int written[DISPLAY_WATCHED];
    uint16_t at_hand_over[DISPLAY_WATCHED];
    int handed_over;

    const int64_t *t0; /* the program's start, for the records' milliseconds */
    int frames_txt, frames_raw;
    uint64_t flips;
    unsigned char snapshot[FB_PAGE_BYTES];
};

/* Lays the registers out as the firmware leaves them: the picture at the
 * framebuffer driver's page, VSYNC low. ram and regs may be null. */
void display_init(struct display *d, int refresh_hz, int64_t now_ns, const unsigned char *fb_mem,
                  const struct fb_model *fb, unsigned char *ram, volatile uint16_t *regs);
/* The program whose running time times the blank (qemu's pid). */
void display_set_program(struct display *d, int pid);
/* When the VSYNC input next changes; INT64_MAX without /dev/mem. */
int64_t display_next_ns(const struct display *d);
/* Moves the refresh on to now: VSYNC raised at each blank's start and
 * lowered at its end. A picture address seen changed at a blank's start was
 * written while the panel was drawing (late); one seen at its end, inside
 * the blank. */
void display_advance(struct display *d, int64_t now_ns);
/* A flip of the framebuffer driver's own: its page (yoffset) is now shown. */
void display_fb_flip(struct display *d, int64_t when_ns, uint32_t yoffset, const char *kind);
/* The program hands over: any change since the last look is recorded, and
 * the registers' values kept for registers.txt. */
void display_hand_over(struct display *d, int64_t now_ns);
/* The picture shown now, FB_PAGE_BYTES. */
const unsigned char *display_shown(struct display *d);
/* registers.txt: "NAME AT-START AT-HAND-OVER" for each register the program changed. */
void display_report_registers(const struct display *d, int fd);

#endif

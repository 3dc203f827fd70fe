/* devices.h: the handheld's devices as Linux 2.4 defines them: the framebuffer, OSS sound, the pad's GPIO and the display controller's registers.
 *
 * The numbers and layouts are the kernel's ABI (linux/fb.h, sys/soundcard.h),
 * written out here because newlib has no kernel headers. */
#ifndef GP2X_DEVICES_H
#define GP2X_DEVICES_H

#include <stdint.h>

#define GP2X_FB_DEVICE "/dev/fb0"
#define GP2X_DSP_DEVICE "/dev/dsp"
#define GP2X_MIXER_DEVICE "/dev/mixer"
#define GP2X_PAD_DEVICE "/dev/GPIO" /* the pad's device from the first firmware on, character 253, 0 */

/* The framebuffer. */
#define FBIOGET_VSCREENINFO 0x4600
#define FBIOPUT_VSCREENINFO 0x4601
#define FBIOGET_FSCREENINFO 0x4602
#define FBIOPAN_DISPLAY 0x4606

struct fb_bitfield {
    uint32_t offset, length, msb_right;
};

struct fb_var_screeninfo {
    uint32_t xres, yres, xres_virtual, yres_virtual, xoffset, yoffset;
    uint32_t bits_per_pixel, grayscale;
    struct fb_bitfield red, green, blue, transp;
    uint32_t nonstd, activate, height, width, accel_flags;
    uint32_t pixclock, left_margin, right_margin, upper_margin, lower_margin;
    uint32_t hsync_len, vsync_len, sync, vmode, rotate;
    uint32_t reserved[5];
};

struct fb_fix_screeninfo {
    char id[16];
    unsigned long smem_start;
    uint32_t smem_len, type, type_aux, visual;
    uint16_t xpanstep, ypanstep, ywrapstep;
    uint32_t line_length;
    unsigned long mmio_start;
    uint32_t mmio_len, accel;
    uint16_t reserved[3];
};

/* OSS sound. */
#define SNDCTL_DSP_RESET 0x5000
#define SNDCTL_DSP_SPEED 0xc0045002
#define SNDCTL_DSP_SETFMT 0xc0045005
#define SNDCTL_DSP_CHANNELS 0xc0045006
#define SNDCTL_DSP_GETBLKSIZE 0xc0045004
#define SNDCTL_DSP_SETFRAGMENT 0xc004500a
#define SNDCTL_DSP_GETOSPACE 0x8010500c
#define SOUND_MIXER_READ_PCM 0x80044d04
#define SOUND_MIXER_WRITE_PCM 0xc0044d04
#define AFMT_U8 0x08
#define AFMT_S16_LE 0x10

typedef struct audio_buf_info {
    int fragments, fragstotal, fragsize, bytes;
} audio_buf_info;

/* The MMSP2's registers and memory through /dev/mem, by physical address.
 * Every address and bit here was read in two public sources that do not
 * copy each other:
 *  [K] the handheld's Linux 2.4.25, lheckemann/open2x
 *      kernel/linux-GPH-2.4.25_FW1/include/asm-arm/arch-mmsp2/ (mmsp20_type.h,
 *      hardware.h) and drivers/video/mmsp2fb.c;
 *  [S] Open2x's SDL 1.2 for the handheld, lheckemann/open2x
 *      libs-new/sdl/sdl/SDL-1.2.11/src/video/gp2x/ (mmsp2_regs.h, SDL_gp2xvideo.c);
 *  [P] PicoDrive's platform/gp2x/soc_mmsp2.c, notaz/picodrive.
 * The registers are 16 bits wide, mapped 0x10000 bytes from 0xC0000000 [S][P]. */
#define GP2X_MEM_DEVICE "/dev/mem"
#define MMSP2_REGS_PHYS 0xC0000000UL /* [K] mmsp20_type.h's register addresses, [S] [P] mmap of 0xc0000000 */
#define MMSP2_REGS_BYTES 0x10000
/* The still-image layer's picture address, odd and even fields, low and high
 * halves of a physical byte address: [K] mmsp2fb.c sets them to its page,
 * [S] mmsp2_regs.h, [P] gp2x_video_flip. Both fields are written, as [S] and
 * [P] do, so an interlaced TV output flips too. */
#define MLC_STL_OADRL 0x290E
#define MLC_STL_OADRH 0x2910
#define MLC_STL_EADRL 0x2912
#define MLC_STL_EADRH 0x2914
/* The level of GPIO port B's pins, VSYNC on bit 4: [K] mmsp20_type.h's
 * GPIOPINLVL array from 0xc0001180 (A, then B at +2), [S] GPIOB_PINLVL and
 * GPIOB_VSYNC, [P] gp2x_video_wait_vsync (bit 0x10 of 0x1182). High during
 * the vertical sync on the first firmware's panel set-up ([S] reads the
 * polarity as firmwares changed it: see docs/gp2x.md). */
#define GPIOB_PINLVL 0x1182
#define GPIOB_VSYNC 0x10
/* The memory the display reads the pages from: the top of the 64 MB, above
 * the 32 MB the kernel keeps for itself, three slots of 0x30000 bytes as [P]'s
 * FRAMEBUFF_ADDR0 to 2; [S] maps the whole upper 32 MB for its video memory.
 * The framebuffer driver's own page is at 0x03101000 ([K] hardware.h's
 * PA_FB0_BASE, 0x03100000, plus the page mmsp2fb.c keeps for its palette). */
#define GP2X_PAGES_PHYS 0x03F40000UL
#define GP2X_PAGE_STRIDE 0x30000

/* The pad: reading 4 bytes gives the buttons held, bit n for SDL's button n
 * (the numbering the handheld's SDL used: UP 0 ... START 8 ... VOLUP 16,
 * VOLDOWN 17, CLICK 18). */
#define GP2X_PAD_BUTTONS 19

#endif

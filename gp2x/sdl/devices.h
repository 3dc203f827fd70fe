/* devices.h: the handheld's devices as Linux 2.4 defines them: the framebuffer, OSS sound and the pad's GPIO.
 *
 * The numbers and layouts are the kernel's ABI (linux/fb.h, sys/soundcard.h),
 * written out here because newlib has no kernel headers. */
#ifndef GP2X_DEVICES_H
#define GP2X_DEVICES_H

#include <stdint.h>

#define GP2X_FB_DEVICE "/dev/fb0"
#define GP2X_DSP_DEVICE "/dev/dsp"
#define GP2X_PAD_DEVICE "/dev/GPIO" /* later firmware's pad device, character 253, 0 */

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
#define SNDCTL_DSP_SETFRAGMENT 0xc004500a
#define SNDCTL_DSP_GETOSPACE 0x8010500c
#define AFMT_U8 0x08
#define AFMT_S16_LE 0x10

typedef struct audio_buf_info {
    int fragments, fragstotal, fragsize, bytes;
} audio_buf_info;

/* The pad: reading 4 bytes gives the buttons held, bit n for SDL's button n
 * (the numbering the handheld's SDL used: UP 0 ... START 8 ... VOLUP 16,
 * VOLDOWN 17, CLICK 18). */
#define GP2X_PAD_BUTTONS 19

#endif

/* fb.h: /dev/fb0 as the firmware's mmsp2fb driver answers it: one 320x240 page and no panning, or two pages on request. */
#ifndef GP2X_HARNESS_FB_H
#define GP2X_HARNESS_FB_H

#include <linux/fb.h>
#include <stddef.h>
#include <stdint.h>

#define FB_W 320
#define FB_H 240
#define FB_LINE_BYTES (FB_W * 2)
#define FB_PAGE_BYTES (FB_LINE_BYTES * FB_H)

struct fb_model {
    int pages;             /* of memory: 1 as the firmware's driver, 2 for the kinder comparison */
    uint32_t yres_virtual; /* as last set: the driver accepts more lines than its memory holds */
    uint32_t yoffset;
};

void fb_model_init(struct fb_model *f, int pages);
size_t fb_model_bytes(const struct fb_model *f);
void fb_model_var(const struct fb_model *f, int refresh_hz, struct fb_var_screeninfo *v);
void fb_model_fix(const struct fb_model *f, struct fb_fix_screeninfo *fix);
/* A mode set (FBIOPUT_VSCREENINFO) or a pan (FBIOPAN_DISPLAY): 0 with *next
 * the state after it, or EINVAL as the driver answers it. */
int fb_model_put(const struct fb_model *f, const struct fb_var_screeninfo *asked, struct fb_model *next);
int fb_model_pan(const struct fb_model *f, uint32_t xoffset, uint32_t yoffset, struct fb_model *next);

#endif

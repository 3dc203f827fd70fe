/* fb.c: the answers of the firmware's framebuffer driver (drivers/video/mmsp2fb.c) and of the kinder two-page one. */
#include "fb.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

/* The timing the driver reports, fitted to the modelled refresh: 390 x 251
 * clocks a frame. */
#define FB_CLOCKS_PER_LINE 390
#define FB_LINES_PER_FRAME 251

void fb_model_init(struct fb_model *f, int pages) {
    f->pages = pages;
    f->yres_virtual = (uint32_t)(FB_H * pages);
    f->yoffset = 0;
}

size_t fb_model_bytes(const struct fb_model *f) { return (size_t)FB_PAGE_BYTES * (size_t)f->pages; }

void fb_model_var(const struct fb_model *f, int refresh_hz, struct fb_var_screeninfo *v) {
    memset(v, 0, sizeof *v);
    v->xres = FB_W;
    v->yres = FB_H;
    v->xres_virtual = FB_W;
    v->yres_virtual = f->yres_virtual;
    v->yoffset = f->yoffset;
    v->bits_per_pixel = 16;
    v->red = (struct fb_bitfield){11, 5, 0};
    v->green = (struct fb_bitfield){5, 6, 0};
    v->blue = (struct fb_bitfield){0, 5, 0};
    v->height = 54; /* millimetres: the 3.5-inch panel */
    v->width = 72;
    v->pixclock = (uint32_t)(1e12 / ((double)FB_CLOCKS_PER_LINE * FB_LINES_PER_FRAME * refresh_hz) + 0.5);
    v->left_margin = 20;
    v->right_margin = 20;
    v->upper_margin = 4;
    v->lower_margin = 4;
    v->hsync_len = 30;
    v->vsync_len = 3;
    v->vmode = FB_VMODE_NONINTERLACED;
}

void fb_model_fix(const struct fb_model *f, struct fb_fix_screeninfo *fix) {
    memset(fix, 0, sizeof *fix);
    snprintf(fix->id, sizeof fix->id, "GP2X fb");
    fix->smem_len = (uint32_t)fb_model_bytes(f);
    fix->type = FB_TYPE_PACKED_PIXELS;
    fix->visual = FB_VISUAL_TRUECOLOR;
    fix->ypanstep = f->pages > 1 ? 1 : 0; /* mmsp2fb has no pan_display */
    fix->line_length = FB_LINE_BYTES;
    fix->accel = FB_ACCEL_NONE;
}

/* A page at yoffset that lies in the memory the driver has. */
static int in_memory(const struct fb_model *f, uint32_t yres_virtual, uint32_t xoffset, uint32_t yoffset) {
    uint32_t lines = (uint32_t)(FB_H * f->pages);
    if (yres_virtual < lines) lines = yres_virtual;
    return xoffset == 0 && yoffset <= lines - FB_H;
}

int fb_model_put(const struct fb_model *f, const struct fb_var_screeninfo *a, struct fb_model *next) {
    /* The driver checks nothing of the virtual size: 480 lines are taken and
     * read back, while the memory stays what it is. */
    if (a->xres != FB_W || a->yres != FB_H || a->bits_per_pixel != 16 || a->xres_virtual != FB_W ||
        (a->yres_virtual != FB_H && a->yres_virtual != 2 * FB_H) || !in_memory(f, a->yres_virtual, a->xoffset, a->yoffset))
        return EINVAL;
    *next = *f;
    next->yres_virtual = a->yres_virtual;
    next->yoffset = a->yoffset;
    return 0;
}

int fb_model_pan(const struct fb_model *f, uint32_t xoffset, uint32_t yoffset, struct fb_model *next) {
    /* Without fb_pan_display, fbmem.c refuses any pan that moves the picture. */
    if (f->pages == 1 && (xoffset != 0 || yoffset != 0)) return EINVAL;
    if (!in_memory(f, f->yres_virtual, xoffset, yoffset)) return EINVAL;
    *next = *f;
    next->yoffset = yoffset;
    return 0;
}

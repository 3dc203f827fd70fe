/* SDL 1.2 video driver for the GP2X: the 320x240 5-6-5 screen on the framebuffer /dev/fb0.
 *
 * The screen SDL hands the program is an ordinary software surface in
 * memory: the effects read and write it pixel by pixel, which costs far less
 * there than in the display's uncached memory. Each update copies it into
 * the page the display is not showing and pans the display to that page, so
 * a frame is never seen half drawn; a framebuffer with one page only gets the
 * changed rectangles copied in place. The device is opened by
 * SDL_SetVideoMode, so a handheld without it fails there with the reason.
 * Every update also feeds the sound device (audio.c): with no threads, the
 * program's frames are what keeps it playing.
 */
#include "SDL_config.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "SDL_video.h"
#include "SDL_sysvideo.h"
#include "SDL_pixels_c.h"
#include "SDL_events_c.h"
#include "devices.h"
#include "gp2x_sdl.h"

#define _THIS SDL_VideoDevice *this

enum { kWidth = 320, kHeight = 240 };

struct SDL_PrivateVideoData {
	int fd;                         /* /dev/fb0, or -1 */
	Uint8 *mem;                     /* the display's memory, mapped */
	size_t memLen;
	int pages;                      /* 2: draw into one, show the other */
	int shown;                      /* the page on the display */
	int lineLength;                 /* bytes per row of the display */
	struct fb_var_screeninfo var;   /* as the program found it */
	struct fb_var_screeninfo cur;   /* as it is now: the pans start from it */
	int varChanged;                 /* the mode was set: put it back at the end */
};

static int GP2X_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 16; /* RGB565: rrrrrggggggbbbbb */
	vformat->BytesPerPixel = 2;
	vformat->Rmask = 0xF800;
	vformat->Gmask = 0x07E0;
	vformat->Bmask = 0x001F;
	this->hidden->fd = -1;
	this->info.current_w = kWidth;
	this->info.current_h = kHeight;
	return 0;
}

static SDL_Rect **GP2X_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	static SDL_Rect mode = {0, 0, kWidth, kHeight};
	static SDL_Rect *modes[] = {&mode, NULL};
	(void)this; (void)flags;
	return format->BitsPerPixel == 16 ? modes : NULL;
}

static int is565(const struct fb_var_screeninfo *v)
{
	return v->bits_per_pixel == 16 && v->red.offset == 11 && v->red.length == 5 && v->green.offset == 5 &&
	       v->green.length == 6 && v->blue.offset == 0 && v->blue.length == 5;
}

static void closeDisplay(_THIS)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	if (d->mem) munmap(d->mem, d->memLen);
	d->mem = NULL;
	if (d->fd >= 0) {
		if (d->varChanged) ioctl(d->fd, FBIOPUT_VSCREENINFO, &d->var);
		close(d->fd);
	}
	d->fd = -1;
	d->varChanged = 0;
}

/* Failing with the device's own reason: "Couldn't set video mode: /dev/fb0: ..." */
static int failDisplay(_THIS, const char *what)
{
	const int e = errno;
	closeDisplay(this);
	SDL_SetError("%s: %s: %s", GP2X_FB_DEVICE, what, strerror(e));
	return -1;
}

/* The display in 320x240 5-6-5, two pages where it has the memory. */
static int openDisplay(_THIS)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	struct fb_fix_screeninfo fix;
	struct fb_var_screeninfo var;
	if (d->fd >= 0) return 0;
	d->fd = open(GP2X_FB_DEVICE, O_RDWR | O_CLOEXEC);
	if (d->fd < 0) return failDisplay(this, "cannot open it");
	if (ioctl(d->fd, FBIOGET_VSCREENINFO, &d->var) < 0) return failDisplay(this, "cannot read its mode");
	var = d->var;
	if (var.xres != kWidth || var.yres != kHeight || !is565(&var) || var.yres_virtual < 2 * kHeight) {
		var.xres = var.xres_virtual = kWidth;
		var.yres = kHeight;
		var.yres_virtual = 2 * kHeight;
		var.xoffset = var.yoffset = 0;
		var.bits_per_pixel = 16;
		var.activate = 0; /* FB_ACTIVATE_NOW */
		if (ioctl(d->fd, FBIOPUT_VSCREENINFO, &var) < 0) {
			var.yres_virtual = kHeight; /* one page is enough to show a picture */
			if (ioctl(d->fd, FBIOPUT_VSCREENINFO, &var) < 0) return failDisplay(this, "cannot set 320x240x16");
		}
		d->varChanged = 1;
		if (ioctl(d->fd, FBIOGET_VSCREENINFO, &var) < 0) return failDisplay(this, "cannot read its mode");
		if (var.xres != kWidth || var.yres != kHeight || !is565(&var)) {
			errno = EINVAL;
			return failDisplay(this, "no 320x240 5-6-5 mode");
		}
	}
	if (ioctl(d->fd, FBIOGET_FSCREENINFO, &fix) < 0) return failDisplay(this, "cannot read its layout");
	d->lineLength = (int)fix.line_length;
	d->memLen = fix.smem_len;
	if (d->lineLength < kWidth * 2 || d->memLen < (size_t)d->lineLength * kHeight) {
		errno = EINVAL;
		return failDisplay(this, "its memory is smaller than a screen");
	}
	d->pages = var.yres_virtual >= 2 * kHeight && d->memLen >= (size_t)d->lineLength * kHeight * 2 ? 2 : 1;
	d->shown = d->pages == 2 && var.yoffset >= kHeight ? 1 : 0;
	d->cur = var;
	d->mem = mmap(NULL, d->memLen, PROT_READ | PROT_WRITE, MAP_SHARED, d->fd, 0);
	if (d->mem == MAP_FAILED) {
		d->mem = NULL;
		return failDisplay(this, "cannot map its memory");
	}
	return 0;
}

static SDL_Surface *GP2X_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	void *pixels;
	(void)bpp; /* SDL converts other depths through a shadow surface of its own */
	if (width > kWidth || height > kHeight) {
		SDL_SetError("the GP2X screen is %dx%d; %dx%d does not fit", kWidth, kHeight, width, height);
		return NULL;
	}
	if (openDisplay(this) < 0) return NULL;
	pixels = SDL_calloc((size_t)width * height, 2); /* SDL 1.2 hands over a black screen */
	if (!pixels) {
		SDL_OutOfMemory();
		return NULL;
	}
	if (!SDL_ReallocFormat(current, 16, 0xF800, 0x07E0, 0x001F, 0)) {
		SDL_free(pixels);
		return NULL;
	}
	SDL_free(current->pixels);
	current->flags = SDL_FULLSCREEN | (flags & SDL_HWPALETTE);
	current->w = width;
	current->h = height;
	current->pitch = (Uint16)(width * 2);
	current->pixels = pixels;
	return current;
}

static int GP2X_SetColors(_THIS, int first, int n, SDL_Color *colors)
{
	(void)this; (void)first; (void)n; (void)colors;
	return 1; /* no palette on a 16-bit display */
}

static void copyRect(const SDL_Surface *s, Uint8 *page, int lineLength, const SDL_Rect *r)
{
	int y;
	for (y = r->y; y < r->y + r->h; ++y)
		SDL_memcpy(page + y * lineLength + r->x * 2, (const Uint8 *)s->pixels + y * s->pitch + r->x * 2, r->w * 2);
}

static void GP2X_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	SDL_Surface *s = SDL_VideoSurface;
	if (d->mem && s && s->pixels) {
		if (d->pages == 2) {
			/* The hidden page is a frame old: it takes the whole screen, then is shown. */
			const int back = 1 - d->shown;
			SDL_Rect all = {0, 0, (Uint16)s->w, (Uint16)s->h};
			struct fb_var_screeninfo var = d->cur;
			copyRect(s, d->mem + back * d->lineLength * kHeight, d->lineLength, &all);
			var.xoffset = 0;
			var.yoffset = back * kHeight;
			if (ioctl(d->fd, FBIOPAN_DISPLAY, &var) == 0) {
				d->shown = back;
				d->cur.yoffset = var.yoffset;
			}
		} else {
			int i;
			for (i = 0; i < numrects; ++i) copyRect(s, d->mem, d->lineLength, &rects[i]);
		}
	}
	gp2x_audio_pump();
}

static void GP2X_VideoQuit(_THIS)
{
	closeDisplay(this);
	if (this->screen && this->screen->pixels) {
		SDL_free(this->screen->pixels);
		this->screen->pixels = NULL;
	}
}

static int GP2X_AllocHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; return -1; }
static void GP2X_FreeHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; }
static int GP2X_LockHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; return 0; }
static void GP2X_UnlockHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; }
static void GP2X_InitOSKeymap(_THIS) { (void)this; }
static int GP2X_ToggleFullScreen(_THIS, int on) { (void)this; return on; } /* always the whole screen */

/* No keyboard: the pad is a joystick (joystick.c), read by SDL itself. */
static void GP2X_PumpEvents(_THIS)
{
	(void)this;
	gp2x_audio_pump();
}

/* No mouse, so no pointer: SDL is told that "the window system" shows its
 * cursor, and so never draws its arrow into the frames. */
struct WMcursor {
	int unused;
};

static WMcursor *GP2X_CreateWMCursor(_THIS, Uint8 *data, Uint8 *mask, int w, int h, int hot_x, int hot_y)
{
	(void)this; (void)data; (void)mask; (void)w; (void)h; (void)hot_x; (void)hot_y;
	return SDL_calloc(1, sizeof(WMcursor));
}

static void GP2X_FreeWMCursor(_THIS, WMcursor *cursor)
{
	(void)this;
	SDL_free(cursor);
}

static int GP2X_ShowWMCursor(_THIS, WMcursor *cursor)
{
	(void)this; (void)cursor;
	return 1;
}

static int GP2X_Available(void) { return 1; } /* the handheld always has its screen; opening it may still fail */

static void GP2X_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_VideoDevice *GP2X_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = SDL_calloc(1, sizeof *device);
	(void)devindex;
	if (device) device->hidden = SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->hidden->fd = -1;
	device->VideoInit = GP2X_VideoInit;
	device->ListModes = GP2X_ListModes;
	device->SetVideoMode = GP2X_SetVideoMode;
	device->SetColors = GP2X_SetColors;
	device->UpdateRects = GP2X_UpdateRects;
	device->VideoQuit = GP2X_VideoQuit;
	device->AllocHWSurface = GP2X_AllocHWSurface;
	device->LockHWSurface = GP2X_LockHWSurface;
	device->UnlockHWSurface = GP2X_UnlockHWSurface;
	device->FreeHWSurface = GP2X_FreeHWSurface;
	device->ToggleFullScreen = GP2X_ToggleFullScreen;
	device->CreateWMCursor = GP2X_CreateWMCursor;
	device->FreeWMCursor = GP2X_FreeWMCursor;
	device->ShowWMCursor = GP2X_ShowWMCursor;
	device->InitOSKeymap = GP2X_InitOSKeymap;
	device->PumpEvents = GP2X_PumpEvents;
	device->free = GP2X_DeleteDevice;
	return device;
}

/* SDL's framebuffer slot, tried before the dummy driver that the tests name. */
VideoBootStrap FBCON_bootstrap = {"gp2x", "GP2X framebuffer", GP2X_Available, GP2X_CreateDevice};

/* SDL 1.2 video driver for the GP2X: the 320x240 5-6-5 screen, set up through /dev/fb0 and flipped through the display controller's registers.
 *
 * The screen SDL hands the program is an ordinary software surface in
 * memory: the effects read and write it pixel by pixel, which costs far less
 * there than in the display's uncached memory. The firmware's framebuffer
 * driver (mmsp2fb) has one page and cannot pan, so a copy into it is seen
 * half done. As the handheld's own SDL did, each update instead copies the
 * whole surface into one of three pages of our own at the top of memory and
 * points the display controller at that page inside a vertical blank, read
 * on the VSYNC pin (devices.h names the registers and their sources). The
 * switch never holds the frame up: the page joins a queue of at most two, and
 * whoever looks next once VSYNC is high shows the first of them, one page a
 * blank: the pace's wait (SDL_Delay, which spins on a HZ=100 kernel) or the
 * next update. The controller takes its address as it is written, so only a
 * processor that is looking can switch inside the blank, and one drawing a
 * heavy frame is not: an update that finds two pages still queued puts its
 * frame in place of the older of them, which is then never seen, rather than
 * wait up to a refresh for the blank and make its frame late. The show keeps
 * its 60 frames a second, as everywhere else; the panel shows the newer of
 * them at each blank the processor catches. The registers are put back,
 * inside a blank, before the menu runs (gp2x_at_exec), so it shows its own
 * picture.
 *
 * Without /dev/mem (refused or absent) the framebuffer is used: two pages and
 * a pan where a driver has them, else the changed rectangles copied into the
 * one page, after the blank when VSYNC can be read; standard error says so
 * once. The framebuffer is opened by SDL_SetVideoMode in any case, so a
 * handheld without it fails there with the reason. Every update tells the
 * sound (audio.c) that a frame is out, and feeds a device about to run dry.
 */
#include "SDL_config.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include "SDL_video.h"
#include "SDL_sysvideo.h"
#include "SDL_pixels_c.h"
#include "SDL_events_c.h"
#include "devices.h"
#include "gp2x_sdl.h"

#define _THIS SDL_VideoDevice *this

enum {
	kWidth = 320,
	kHeight = 240,
	kBlankWaitMs = 60, /* longer than a refresh of any rate a panel runs at */
	kBlankMisses = 3,  /* waits in a row that saw no blank: VSYNC is not what we think */
	kPages = 3         /* one shown, two queued at most */
};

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

	/* Through /dev/mem: the controller's registers and our two pages. */
	int memFd;
	volatile Uint16 *regs;          /* or null: the framebuffer flips */
	Uint8 *flipMem;                 /* our kPages pages, GP2X_PAGE_STRIDE apart */
	int flipShown;                  /* the page of ours on the display, or -1 */
	int queue[2], queued;           /* pages drawn, to be shown in this order */
	int sawLow;                     /* VSYNC was low since the last switch: a high now is a new blank */
	Uint16 savedRegs[4];            /* the picture address as the menu left it */
	int blankMisses;
	int blankDead;                  /* VSYNC never seemed to move: flips go without waiting */
};

static const unsigned kAddressRegs[4] = {MLC_STL_OADRL, MLC_STL_OADRH, MLC_STL_EADRL, MLC_STL_EADRH};

static SDL_VideoDevice *openDevice; /* for the exec hook, which takes no argument */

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

static Uint32 msSince(const struct timeval *t0)
{
	struct timeval now;
	gettimeofday(&now, NULL);
	return (Uint32)((now.tv_sec - t0->tv_sec) * 1000 + (now.tv_usec - t0->tv_usec) / 1000);
}

/* Returns at the start of the next vertical blank: a blank already under way
 * may end between looking and writing. Gives up after kBlankWaitMs. A pin
 * that never moves in a few such waits in a row is taken to be no VSYNC:
 * then flips go at once, and standard error says so. */
static void waitForBlank(struct SDL_PrivateVideoData *d)
{
	struct timeval t0;
	int spins = 0, moved = 0, sawLow = 0;
	Uint16 first;
	if (!d->regs || d->blankDead) return;
	gettimeofday(&t0, NULL);
	first = d->regs[GPIOB_PINLVL / 2] & GPIOB_VSYNC;
	for (;;) {
		const Uint16 level = d->regs[GPIOB_PINLVL / 2] & GPIOB_VSYNC;
		if (level != first) moved = 1;
		if (!level)
			sawLow = 1;
		else if (sawLow)
			break; /* low, then high: a blank has just begun */
		if (++spins % 256 == 0 && msSince(&t0) > kBlankWaitMs) {
			if (!moved && !d->blankDead && ++d->blankMisses == kBlankMisses) {
				d->blankDead = 1;
				fputs("GP2X: no vertical blank seen on GPIO B's VSYNC: flipping without waiting for it\n", stderr);
			}
			return;
		}
	}
	d->blankMisses = 0;
}

static int level(const struct SDL_PrivateVideoData *d) { return (d->regs[GPIOB_PINLVL / 2] & GPIOB_VSYNC) != 0; }

/* Shows the first queued page now. */
static void showNext(struct SDL_PrivateVideoData *d)
{
	const Uint32 at = (Uint32)(GP2X_PAGES_PHYS + d->queue[0] * GP2X_PAGE_STRIDE);
	/* High halves first: our pages differ only there, so the picture moves in one write. */
	d->regs[MLC_STL_OADRH / 2] = (Uint16)(at >> 16);
	d->regs[MLC_STL_EADRH / 2] = (Uint16)(at >> 16);
	d->regs[MLC_STL_OADRL / 2] = (Uint16)at;
	d->regs[MLC_STL_EADRL / 2] = (Uint16)at;
	d->flipShown = d->queue[0];
	d->queue[0] = d->queue[1];
	--d->queued;
	d->sawLow = 0; /* one page a blank: the next waits for VSYNC to fall and rise again */
}

int gp2x_video_pump(void)
{
	struct SDL_PrivateVideoData *d = openDevice ? openDevice->hidden : NULL;
	if (!d || !d->regs || d->queued == 0) return 0;
	if (d->blankDead) {
		showNext(d);
		return d->queued > 0;
	}
	/* High now is inside a blank; the write that follows lands in it. */
	if (level(d)) {
		if (d->sawLow) showNext(d);
	} else {
		d->sawLow = 1;
	}
	return d->queued > 0;
}

/* Until the first queued page is shown; at most kBlankWaitMs, then at once. */
static void showOne(struct SDL_PrivateVideoData *d)
{
	struct timeval t0;
	const int before = d->queued, first = level(d);
	int spins = 0, moved = 0;
	gettimeofday(&t0, NULL);
	while (d->queued == before) {
		if (level(d) != first) moved = 1;
		gp2x_video_pump();
		if (d->queued != before) break;
		if (++spins % 256 == 0 && msSince(&t0) > kBlankWaitMs) {
			if (!moved && !d->blankDead && ++d->blankMisses == kBlankMisses) {
				d->blankDead = 1;
				fputs("GP2X: no vertical blank seen on GPIO B's VSYNC: flipping without waiting for it\n", stderr);
			}
			showNext(d);
			return;
		}
	}
	d->blankMisses = 0;
}

static void putRegistersBack(struct SDL_PrivateVideoData *d)
{
	int i;
	if (!d->regs || (d->flipShown < 0 && d->queued == 0)) return; /* none of ours was ever queued */
	while (d->queued > 0) showOne(d); /* their frames were drawn: each is shown, if only for a blank */
	waitForBlank(d);
	for (i = 0; i < 4; ++i) d->regs[kAddressRegs[i] / 2] = d->savedRegs[i];
	d->flipShown = -1;
}

static void putRegistersBackAtExec(void)
{
	if (openDevice) putRegistersBack(openDevice->hidden);
}

static void closeRegisters(struct SDL_PrivateVideoData *d)
{
	putRegistersBack(d);
	gp2x_at_exec(NULL);
	if (d->flipMem) munmap(d->flipMem, kPages * GP2X_PAGE_STRIDE);
	if (d->regs) munmap((void *)d->regs, MMSP2_REGS_BYTES);
	if (d->memFd >= 0) close(d->memFd);
	d->flipMem = NULL;
	d->regs = NULL;
	d->memFd = -1;
	if (openDevice && openDevice->hidden == d) openDevice = NULL;
}

/* The registers and our pages; 0, or -1 with errno when /dev/mem will not do. */
static int openRegisters(_THIS)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	void *regs, *pages;
	int i;
	d->memFd = open(GP2X_MEM_DEVICE, O_RDWR | O_CLOEXEC);
	if (d->memFd < 0) return -1;
	regs = mmap(NULL, MMSP2_REGS_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, d->memFd, (off_t)MMSP2_REGS_PHYS);
	if (regs == MAP_FAILED) {
		closeRegisters(d);
		return -1;
	}
	d->regs = regs;
	pages = mmap(NULL, kPages * GP2X_PAGE_STRIDE, PROT_READ | PROT_WRITE, MAP_SHARED, d->memFd, (off_t)GP2X_PAGES_PHYS);
	if (pages == MAP_FAILED) return -1; /* the registers stay: VSYNC still times the copies */
	d->flipMem = pages;
	for (i = 0; i < 4; ++i) d->savedRegs[i] = d->regs[kAddressRegs[i] / 2];
	d->flipShown = -1;
	d->queued = 0;
	d->sawLow = 1;
	openDevice = this;
	gp2x_at_exec(putRegistersBackAtExec);
	return 0;
}

static void closeDisplay(_THIS)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	closeRegisters(d);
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
	if (!d->regs && openRegisters(this) < 0) {
		const int e = errno;
		static int told;
		if (!told)
			fprintf(stderr, "GP2X: %s: %s: flipping through %s's %s\n", GP2X_MEM_DEVICE, strerror(e),
			        GP2X_FB_DEVICE, d->pages == 2 ? "two pages" : "one page, so a picture may tear");
		told = 1;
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
	/* On a cache line, so that the copy into a page reads whole lines. */
	pixels = memalign(32, (size_t)width * height * 2);
	if (!pixels) {
		SDL_OutOfMemory();
		return NULL;
	}
	SDL_memset(pixels, 0, (size_t)width * height * 2); /* SDL 1.2 hands over a black screen */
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

/* The whole screen into a page, eight words a load and a store: the pages are
 * mapped uncached and unbuffered, where the ARM920T makes a store-multiple
 * one burst on the bus but every single store a transaction of its own. */
static void copyScreen(Uint8 *page, const SDL_Surface *s)
{
	const Uint32 *from = s->pixels;
	Uint32 *to = (Uint32 *)page;
	size_t words = (size_t)kWidth * kHeight / 2; /* a multiple of 8 */
	asm volatile("1:\n\t"
	             "ldmia %[from]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
	             "subs %[words], %[words], #8\n\t"
	             "stmia %[to]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
	             "bne 1b"
	             : [from] "+r"(from), [to] "+r"(to), [words] "+r"(words)
	             :
	             : "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "cc", "memory");
}

/* A page to copy the next frame into: a free one, or with two waiting the
 * older of them, whose frame gives way to this one: the panel then shows
 * the newest frames it can. It is queued last. */
static int takePage(struct SDL_PrivateVideoData *d)
{
	int page = 0;
	if (d->queued == 2) {
		page = d->queue[0];
		d->queue[0] = d->queue[1];
		--d->queued;
		return page;
	}
	while (page == d->flipShown || (d->queued > 0 && page == d->queue[0])) ++page;
	return page;
}

static void GP2X_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	struct SDL_PrivateVideoData *d = this->hidden;
	SDL_Surface *s = SDL_VideoSurface;
	if (d->flipMem && s && s->pixels) {
		/* A page takes the whole screen, then waits for its blank. */
		int page;
		gp2x_video_pump();
		page = takePage(d);
		if (s->w == kWidth && s->h == kHeight && s->pitch == kWidth * 2) {
			copyScreen(d->flipMem + page * GP2X_PAGE_STRIDE, s);
		} else {
			SDL_Rect all = {0, 0, (Uint16)s->w, (Uint16)s->h};
			copyRect(s, d->flipMem + page * GP2X_PAGE_STRIDE, kWidth * 2, &all);
		}
		d->queue[d->queued++] = page;
		gp2x_video_pump();
	} else if (d->mem && s && s->pixels) {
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
			/* Copied from the blank's start, the copy races the panel's
			 * drawing from its top: it tears less. A pan to the page's start
			 * changes nothing on any driver; it marks the picture complete
			 * for whoever watches the device. */
			struct fb_var_screeninfo var = d->cur;
			int i;
			waitForBlank(d);
			for (i = 0; i < numrects; ++i) copyRect(s, d->mem, d->lineLength, &rects[i]);
			var.xoffset = var.yoffset = 0;
			ioctl(d->fd, FBIOPAN_DISPLAY, &var);
		}
	}
	gp2x_audio_frame();
	gp2x_audio_keep_fed();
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
	gp2x_audio_keep_fed();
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
	device->hidden->memFd = -1;
	device->hidden->flipShown = -1;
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

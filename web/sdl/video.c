/* SDL 1.2 video driver for the browser: a software screen shown on the page's canvas.
 *
 * The screen is an ordinary SDL software surface of the depth asked for, so
 * every fill, keyed blit, BMP load and format conversion is SDL's own C code.
 * Each update hands the 16-bit 5-6-5 screen itself to the page's
 * Module.webPresent(pixels, pitch, w, h); a page that cannot show 5-6-5 asks
 * webScreenRGBA() for it widened to RGBA with one fixed rule (below). Key events come
 * from the page through webKey() (web/main.cpp) and are queued as SDL's own.
 */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_video.h"
#include "SDL_sysvideo.h"
#include "SDL_pixels_c.h"
#include "SDL_events_c.h"

#define _THIS SDL_VideoDevice *this

struct SDL_PrivateVideoData {
	Uint32 *rgba; /* the widened screen, 4 bytes a pixel in R, G, B, A byte order */
	int present;  /* 0 while a virtual clock renders frames nobody sees */
};

/* Widening n bits to 8 as floor(v * 255 / max), the rule of the desktop's
 * PNG captures (SDL 1.2's own GetRGB repeats the bits instead, which differs
 * by one level for some values). */
static Uint8 widen(Uint32 v, Uint32 max) { return (Uint8)(v * 255 / max); }

/* The screen widened to RGBA, for a page that cannot show 5-6-5 itself;
 * null unless the screen is 16-bit. Alive until the next video mode. */
EMSCRIPTEN_KEEPALIVE Uint8 *webScreenRGBA(void)
{
	SDL_VideoDevice *this = current_video;
	SDL_Surface *s = SDL_VideoSurface;
	const SDL_PixelFormat *f;
	Uint32 *out;
	int x, y;
	if (!this || !this->hidden || !s || s->format->BytesPerPixel != 2 || !this->hidden->rgba) return NULL;
	f = s->format;
	out = this->hidden->rgba;
	for (y = 0; y < s->h; ++y) {
		const Uint16 *row = (const Uint16 *)((const Uint8 *)s->pixels + y * s->pitch);
		for (x = 0; x < s->w; ++x) {
			Uint32 p = row[x];
			Uint32 r = widen((p & f->Rmask) >> f->Rshift, f->Rmask >> f->Rshift);
			Uint32 g = widen((p & f->Gmask) >> f->Gshift, f->Gmask >> f->Gshift);
			Uint32 b = widen((p & f->Bmask) >> f->Bshift, f->Bmask >> f->Bshift);
			*out++ = r | g << 8 | b << 16 | 0xFF000000u;
		}
	}
	return (Uint8 *)this->hidden->rgba;
}

static void webPresent(SDL_Surface *s)
{
	if (s->format->BytesPerPixel != 2) return; /* only the 16-bit screen is shown */
	EM_ASM({ if (Module["webPresent"]) Module["webPresent"]($0, $1, $2, $3); }, s->pixels, s->pitch, s->w, s->h);
}

static int WEB_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 16; /* the handheld's display: 5-6-5 */
	vformat->BytesPerPixel = 2;
	vformat->Rmask = 0xF800;
	vformat->Gmask = 0x07E0;
	vformat->Bmask = 0x001F;
	this->hidden->present = 1;
	return 0;
}

static SDL_Rect **WEB_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	(void)this; (void)format; (void)flags;
	return (SDL_Rect **)-1; /* any size */
}

static SDL_Surface *WEB_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	Uint32 rmask = 0, gmask = 0, bmask = 0;
	int bytes = (bpp + 7) / 8;
	void *pixels;
	if (bpp == 16) {
		rmask = 0xF800;
		gmask = 0x07E0;
		bmask = 0x001F;
	}
	pixels = SDL_calloc((size_t)width * height, bytes); /* SDL 1.2 hands over a black screen */
	this->hidden->rgba = SDL_realloc(this->hidden->rgba, (size_t)width * height * 4);
	if (!pixels || !this->hidden->rgba) {
		SDL_free(pixels);
		SDL_SetError("Couldn't allocate a %dx%d screen", width, height);
		return NULL;
	}
	if (!SDL_ReallocFormat(current, bpp, rmask, gmask, bmask, 0)) {
		SDL_free(pixels);
		return NULL;
	}
	SDL_free(current->pixels);
	current->flags = flags & SDL_FULLSCREEN;
	current->w = width;
	current->h = height;
	current->pitch = (Uint16)(width * bytes);
	current->pixels = pixels;
	EM_ASM({ if (Module["webVideoMode"]) Module["webVideoMode"]($0, $1); }, width, height);
	return current;
}

static int WEB_SetColors(_THIS, int first, int n, SDL_Color *colors)
{
	(void)this; (void)first; (void)n; (void)colors;
	return 1;
}

static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	(void)numrects; (void)rects;
	if (this->hidden->present && SDL_VideoSurface) webPresent(SDL_VideoSurface);
}

static void WEB_VideoQuit(_THIS)
{
	if (this->screen && this->screen->pixels) {
		SDL_free(this->screen->pixels);
		this->screen->pixels = NULL;
	}
	SDL_free(this->hidden->rgba);
	this->hidden->rgba = NULL;
}

static int WEB_AllocHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; return -1; }
static void WEB_FreeHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; }
static int WEB_LockHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; return 0; }
static void WEB_UnlockHWSurface(_THIS, SDL_Surface *s) { (void)this; (void)s; }
static void WEB_InitOSKeymap(_THIS) { (void)this; }
static void WEB_PumpEvents(_THIS) { (void)this; } /* the page queues its keys as they come */

/* Called by the page's entry point: 0 keeps the screen off the canvas while a
 * virtual clock renders frames, 1 shows it again, and shows it now. */
void webVideoPresent(int on)
{
	SDL_VideoDevice *this = current_video;
	if (!this || !this->hidden) return;
	this->hidden->present = on;
	if (on && SDL_VideoSurface) webPresent(SDL_VideoSurface);
}

/* A key from the page (sym is an SDLKey), queued as SDL's own key event. */
EMSCRIPTEN_KEEPALIVE void webKey(int sym, int down)
{
	SDL_keysym key;
	if (!current_video) return;
	SDL_memset(&key, 0, sizeof key);
	key.sym = (SDLKey)sym;
	SDL_PrivateKeyboard(down ? SDL_PRESSED : SDL_RELEASED, &key);
}

static int WEB_Available(void) { return 1; }

static void WEB_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_VideoDevice *WEB_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = SDL_calloc(1, sizeof *device);
	(void)devindex;
	if (device) device->hidden = SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->VideoInit = WEB_VideoInit;
	device->ListModes = WEB_ListModes;
	device->SetVideoMode = WEB_SetVideoMode;
	device->SetColors = WEB_SetColors;
	device->UpdateRects = WEB_UpdateRects;
	device->VideoQuit = WEB_VideoQuit;
	device->AllocHWSurface = WEB_AllocHWSurface;
	device->LockHWSurface = WEB_LockHWSurface;
	device->UnlockHWSurface = WEB_UnlockHWSurface;
	device->FreeHWSurface = WEB_FreeHWSurface;
	device->InitOSKeymap = WEB_InitOSKeymap;
	device->PumpEvents = WEB_PumpEvents;
	device->free = WEB_DeleteDevice;
	return device;
}

/* SDL's dummy slot: the only video driver this build has. */
VideoBootStrap DUMMY_bootstrap = {"web", "canvas of the page", WEB_Available, WEB_CreateDevice};

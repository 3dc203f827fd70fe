/* SDL 1.2 audio driver for the browser: the page's audio node pulls the mixer's blocks.
 *
 * There is no audio thread. The device opens as a driver with no thread of
 * its own, and each time the page's audio node needs a block it calls
 * webAudioPull(), which runs the application's callback as SDL's audio
 * thread would (silence while paused, through the format conversion if one
 * was built; with one thread there is no lock to take) and returns the
 * block's address.
 * The page owns the audio context (made in the first user gesture, as
 * browsers require) and plays the blocks as signed 16-bit samples.
 */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_audiomem.h"
#include "SDL_sysaudio.h"

#define _THIS SDL_AudioDevice *this

struct SDL_PrivateAudioData {
	Uint8 *mixbuf; /* one block in the device's format */
};

static SDL_AudioDevice *device; /* the open device, or null */

static int WEB_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	int ok;
	spec->format = AUDIO_S16SYS; /* what the page converts; SDL converts anything else */
	if (spec->channels > 2) spec->channels = 2;
	SDL_CalculateAudioSpec(spec);
	this->hidden->mixbuf = SDL_AllocAudioMem(spec->size);
	if (!this->hidden->mixbuf) {
		SDL_OutOfMemory();
		return -1;
	}
	ok = EM_ASM_INT({ return Module["webAudioOpen"] ? Module["webAudioOpen"]($0, $1, $2) : 0; },
	                spec->freq, spec->channels, spec->samples);
	if (!ok) {
		SDL_FreeAudioMem(this->hidden->mixbuf);
		this->hidden->mixbuf = NULL;
		SDL_SetError("The page has no audio output");
		return -1;
	}
	device = this;
	return 1; /* 1: SDL starts no thread */
}

/* Fills and returns the next block; called from the page's audio node. */
EMSCRIPTEN_KEEPALIVE Uint8 *webAudioPull(void)
{
	SDL_AudioDevice *a = device;
	Uint8 *stream;
	int len;
	if (!a || !a->enabled) return NULL;
	stream = a->convert.needed ? a->convert.buf : a->hidden->mixbuf;
	len = a->convert.needed ? a->convert.len : (int)a->spec.size;
	SDL_memset(stream, a->convert.needed && a->convert.src_format == AUDIO_U8 ? 0x80 : a->spec.silence, len);
	if (!a->paused) a->spec.callback(a->spec.userdata, stream, len); /* one thread: no lock to take */
	if (a->convert.needed) {
		SDL_ConvertAudio(&a->convert);
		SDL_memcpy(a->hidden->mixbuf, a->convert.buf, a->convert.len_cvt);
	}
	return a->hidden->mixbuf;
}

static void WEB_CloseAudio(_THIS)
{
	EM_ASM({ if (Module["webAudioClose"]) Module["webAudioClose"](); });
	device = NULL;
	SDL_FreeAudioMem(this->hidden->mixbuf);
	this->hidden->mixbuf = NULL;
}

static void WEB_WaitAudio(_THIS) { (void)this; }
static void WEB_PlayAudio(_THIS) { (void)this; }
static Uint8 *WEB_GetAudioBuf(_THIS) { return this->hidden->mixbuf; }

static int WEB_Available(void) { return 1; }

static void WEB_DeleteDevice(SDL_AudioDevice *d)
{
	SDL_free(d->hidden);
	SDL_free(d);
}

static SDL_AudioDevice *WEB_CreateDevice(int devindex)
{
	SDL_AudioDevice *d = SDL_calloc(1, sizeof *d);
	(void)devindex;
	if (d) d->hidden = SDL_calloc(1, sizeof *d->hidden);
	if (!d || !d->hidden) {
		SDL_OutOfMemory();
		SDL_free(d);
		return NULL;
	}
	d->OpenAudio = WEB_OpenAudio;
	d->WaitAudio = WEB_WaitAudio;
	d->PlayAudio = WEB_PlayAudio;
	d->GetAudioBuf = WEB_GetAudioBuf;
	d->CloseAudio = WEB_CloseAudio;
	d->free = WEB_DeleteDevice;
	return d;
}

/* SDL's dummy slot: the only audio driver this build has. */
AudioBootStrap DUMMYAUD_bootstrap = {"web", "audio node of the page", WEB_Available, WEB_CreateDevice};

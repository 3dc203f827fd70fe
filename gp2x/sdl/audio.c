/* SDL 1.2 audio driver for the GP2X: OSS sound on /dev/dsp, fed from the program's own thread.
 *
 * The handheld's Linux 2.4 has no threads to spare (no futexes, no thread
 * register), so SDL starts no audio thread: the device is opened without
 * blocking, and gp2x_audio_pump(), called at every frame's update and event
 * pump and while SDL_Delay waits, writes one block after another for as long
 * as the device has room for a whole block. Each block is the application's
 * callback run as SDL's audio thread would run it (silence while paused,
 * through SDL's format conversion when one was built; with one thread there
 * is no lock to take).
 *
 * The mixer's blocks are kept to at most 1024 samples (46 ms at 22050 Hz)
 * whatever the program asks, so that decoding the music costs a little in
 * many frames rather than a lot in one; the device's buffer holds four of
 * them, about the latency of the 4096 samples the demo asks for.
 */
#include "SDL_config.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_audiomem.h"
#include "SDL_sysaudio.h"
#include "devices.h"
#include "gp2x_sdl.h"

#define _THIS SDL_AudioDevice *this

enum {
	kMaxSamples = 1024, /* per block of the mixer */
	kFragments = 4      /* blocks the device holds */
};

struct SDL_PrivateAudioData {
	int fd;
	Uint8 *mixbuf;   /* one block in the device's format */
	int blockBytes;
	int pending;     /* bytes of mixbuf still to write, from its end */
	int canAsk;      /* the device answers how much room it has */
};

static SDL_AudioDevice *device; /* the open device, or null: the pump's way in */

static int log2Ceil(int n)
{
	int k = 0;
	while ((1 << k) < n) ++k;
	return k;
}

static int failAudio(_THIS, const char *what)
{
	const int e = errno;
	if (this->hidden->fd >= 0) close(this->hidden->fd);
	this->hidden->fd = -1;
	SDL_SetError("%s: %s: %s", GP2X_DSP_DEVICE, what, strerror(e));
	return -1;
}

static int DSP_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	struct SDL_PrivateAudioData *h = this->hidden;
	int format, channels, rate, fragments;
	audio_buf_info room;

	h->fd = open(GP2X_DSP_DEVICE, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (h->fd < 0) return failAudio(this, "cannot open it");

	format = (spec->format & 0xFF) == 8 ? AFMT_U8 : AFMT_S16_LE;
	if (ioctl(h->fd, SNDCTL_DSP_SETFMT, &format) < 0) return failAudio(this, "cannot set the sample format");
	if (format != AFMT_U8 && format != AFMT_S16_LE) {
		errno = EINVAL;
		return failAudio(this, "neither 8-bit nor 16-bit samples");
	}
	spec->format = format == AFMT_U8 ? AUDIO_U8 : AUDIO_S16LSB; /* SDL converts from what was asked */
	channels = spec->channels > 1 ? 2 : 1;
	if (ioctl(h->fd, SNDCTL_DSP_CHANNELS, &channels) < 0) return failAudio(this, "cannot set the channels");
	spec->channels = (Uint8)channels;
	rate = spec->freq;
	if (ioctl(h->fd, SNDCTL_DSP_SPEED, &rate) < 0) return failAudio(this, "cannot set the rate");
	spec->freq = rate;

	if (spec->samples > kMaxSamples) spec->samples = kMaxSamples;
	SDL_CalculateAudioSpec(spec);
	h->blockBytes = (int)spec->size;
	/* 0xMMMMSSSS: MMMM fragments of 2^SSSS bytes each. */
	fragments = (kFragments << 16) | log2Ceil(h->blockBytes);
	ioctl(h->fd, SNDCTL_DSP_SETFRAGMENT, &fragments); /* a hint: the device may keep its own */
	h->canAsk = ioctl(h->fd, SNDCTL_DSP_GETOSPACE, &room) == 0;

	h->mixbuf = SDL_AllocAudioMem(h->blockBytes);
	if (!h->mixbuf) {
		close(h->fd);
		h->fd = -1;
		SDL_OutOfMemory();
		return -1;
	}
	h->pending = 0;
	device = this;
	return 1; /* 1: SDL starts no thread */
}

/* Writes what is left of the current block; 0 once it is all out. */
static int writePending(struct SDL_PrivateAudioData *h)
{
	while (h->pending > 0) {
		const ssize_t n = write(h->fd, h->mixbuf + h->blockBytes - h->pending, (size_t)h->pending);
		if (n < 0) return errno == EINTR ? 1 : -1; /* EAGAIN: full; anything else: later */
		h->pending -= (int)n;
	}
	return 0;
}

static int roomForBlock(struct SDL_PrivateAudioData *h)
{
	audio_buf_info room;
	if (!h->canAsk) return 1; /* the non-blocking write says when it is full */
	return ioctl(h->fd, SNDCTL_DSP_GETOSPACE, &room) == 0 && room.bytes >= h->blockBytes;
}

static void fillBlock(SDL_AudioDevice *a)
{
	struct SDL_PrivateAudioData *h = a->hidden;
	Uint8 *stream = a->convert.needed ? a->convert.buf : h->mixbuf;
	const int len = a->convert.needed ? a->convert.len : h->blockBytes;
	SDL_memset(stream, a->convert.needed && a->convert.src_format == AUDIO_U8 ? 0x80 : a->spec.silence, len);
	if (!a->paused) a->spec.callback(a->spec.userdata, stream, len);
	if (a->convert.needed) {
		SDL_ConvertAudio(&a->convert);
		SDL_memcpy(h->mixbuf, a->convert.buf, a->convert.len_cvt);
	}
	h->pending = h->blockBytes;
}

void gp2x_audio_pump(void)
{
	static int busy; /* a callback that pumps events must not come back in here */
	SDL_AudioDevice *a = device;
	int blocks;
	if (!a || !a->enabled || busy) return;
	busy = 1;
	/* A bounded number per call: a device that never says "full" cannot hold the frame. */
	for (blocks = 0; blocks <= kFragments; ++blocks) {
		if (writePending(a->hidden) != 0) break;
		if (!roomForBlock(a->hidden)) break;
		fillBlock(a);
	}
	busy = 0;
}

static void DSP_CloseAudio(_THIS)
{
	if (device == this) device = NULL;
	if (this->hidden->fd >= 0) close(this->hidden->fd); /* what is queued plays out */
	this->hidden->fd = -1;
	SDL_FreeAudioMem(this->hidden->mixbuf);
	this->hidden->mixbuf = NULL;
}

/* Used only by SDL's audio thread, which this driver never has. */
static void DSP_WaitAudio(_THIS) { (void)this; }
static void DSP_PlayAudio(_THIS) { (void)this; }
static Uint8 *DSP_GetAudioBuf(_THIS) { return this->hidden->mixbuf; }

static int DSP_Available(void) { return 1; } /* opening it says whether it is there */

static void DSP_DeleteDevice(SDL_AudioDevice *a)
{
	SDL_free(a->hidden);
	SDL_free(a);
}

static SDL_AudioDevice *DSP_CreateDevice(int devindex)
{
	SDL_AudioDevice *a = SDL_calloc(1, sizeof *a);
	(void)devindex;
	if (a) a->hidden = SDL_calloc(1, sizeof *a->hidden);
	if (!a || !a->hidden) {
		SDL_OutOfMemory();
		SDL_free(a);
		return NULL;
	}
	a->hidden->fd = -1;
	a->OpenAudio = DSP_OpenAudio;
	a->WaitAudio = DSP_WaitAudio;
	a->PlayAudio = DSP_PlayAudio;
	a->GetAudioBuf = DSP_GetAudioBuf;
	a->CloseAudio = DSP_CloseAudio;
	a->free = DSP_DeleteDevice;
	return a;
}

static int DMA_Available(void) { return 0; }

/* SDL's OSS slot holds two drivers; the handheld's sound is the first. */
AudioBootStrap DSP_bootstrap = {"dsp", "GP2X OSS sound", DSP_Available, DSP_CreateDevice};
AudioBootStrap DMA_bootstrap = {"dma", "not on the GP2X", DMA_Available, DSP_CreateDevice};

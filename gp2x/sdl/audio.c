/* SDL 1.2 audio driver for the GP2X: OSS sound on /dev/dsp, fed from the program's own thread.
 *
 * The handheld's Linux 2.4 has no threads to spare (no futexes, no thread
 * register), so SDL starts no audio thread: the device is opened without
 * blocking, and gp2x_audio_pump(), called at every frame's update and event
 * pump and while SDL_Delay waits, writes one block after another for as long
 * as the device has room for a whole block. The mixing is done in SDL_Delay's
 * waits, between a frame's flip and the next frame: there it neither delays
 * the flip nor the drawing. The updates and event pumps only keep a device
 * about to run dry fed, for a program that never waits. Each block is the application's
 * callback run as SDL's audio thread would run it (silence while paused,
 * through SDL's format conversion when one was built; with one thread there
 * is no lock to take).
 *
 * The mixer's blocks are kept to at most 1024 samples (46 ms at 22050 Hz)
 * whatever the program asks, so that decoding the music costs a little in
 * many frames rather than a lot in one; the device's buffer is asked for four
 * of them, about the latency of the 4096 samples the demo asks for. At most
 * one block is mixed between two frames (gp2x_audio_frame), unless the
 * device holds less than a block.
 *
 * The handheld's driver is less kind than a desktop's, so nothing is taken on
 * trust: it plays only signed 16-bit (SDL converts), it keeps its own
 * fragments once data has been written, GETBLKSIZE says what it gave, and
 * the blocks are cut to fit a whole number of times into a fragment. Its
 * GETOSPACE dereferences the DMA's current buffer, which does not exist until
 * a whole fragment is queued: asking earlier oopses the kernel, so the first
 * fragment is written without asking (an empty buffer always holds it).
 *
 * The codec's PCM level outlives programs: one left muted or low by the
 * program before would make the demo silent, and the volume buttons only move
 * the mixer's software volume. So a level below kPcmAudible is raised to it
 * while the device is open and put back on closing, before the hand-over.
 */
#include "SDL_config.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_audiomem.h"
#include "SDL_sysaudio.h"
#include "devices.h"
#include "gp2x_sdl.h"

#define _THIS SDL_AudioDevice *this

int nanosleep(const struct timespec *want, struct timespec *left); /* newlib declares it only with POSIX timers */

enum {
	kMaxSamples = 1024, /* per block of the mixer */
	kMinSamples = 64,   /* smaller blocks than this cost more in calls than they save */
	kFragments = 4,     /* fragments asked of the device */
	kPcmAudible = 80    /* percent a side: the codec's level as the handheld starts */
};

struct SDL_PrivateAudioData {
	int fd;
	Uint8 *mixbuf;   /* one block in the device's format */
	int blockBytes;
	int pending;     /* bytes of mixbuf still to write, from its end */
	int canAsk;      /* the device answers how much room it has */
	int fragBytes;   /* the fragment the device confirmed */
	int queued;      /* bytes written since opening, counted up to a fragment */
	int byteRate;    /* bytes the device plays a second */
	int mixerFd;     /* /dev/mixer while its PCM level is ours to put back, or -1 */
	int pcmBefore;   /* the PCM level found there */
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

/* Raises a PCM level left below audible; remembers it to put it back. */
static void raisePcm(struct SDL_PrivateAudioData *h)
{
	int level = -1, loud = kPcmAudible | kPcmAudible << 8;
	h->mixerFd = open(GP2X_MIXER_DEVICE, O_RDWR | O_CLOEXEC);
	if (h->mixerFd < 0) return; /* no codec control: the level is whatever it is */
	if (ioctl(h->mixerFd, SOUND_MIXER_READ_PCM, &level) < 0 ||
	    ((level & 0xFF) >= kPcmAudible && ((level >> 8) & 0xFF) >= kPcmAudible) ||
	    ioctl(h->mixerFd, SOUND_MIXER_WRITE_PCM, &loud) < 0) {
		close(h->mixerFd);
		h->mixerFd = -1;
		return;
	}
	h->pcmBefore = level;
}

static void restorePcm(struct SDL_PrivateAudioData *h)
{
	if (h->mixerFd < 0) return;
	ioctl(h->mixerFd, SOUND_MIXER_WRITE_PCM, &h->pcmBefore);
	close(h->mixerFd);
	h->mixerFd = -1;
}

/* The largest block of at most spec->samples that fits a whole number of times into a fragment. */
static void fitBlocks(SDL_AudioSpec *spec, int fragBytes)
{
	const int frameBytes = spec->channels * ((spec->format & 0xFF) / 8);
	Uint16 samples = spec->samples;
	while (samples > kMinSamples && fragBytes % (samples * frameBytes) != 0) samples /= 2;
	if (fragBytes % (samples * frameBytes) != 0) return; /* no fit: the non-blocking write decides */
	spec->samples = samples;
	SDL_CalculateAudioSpec(spec);
}

static int DSP_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	struct SDL_PrivateAudioData *h = this->hidden;
	int format, channels, rate, fragments, fragBytes = 0;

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
	h->byteRate = rate * channels * (format == AFMT_U8 ? 1 : 2);

	if (spec->samples > kMaxSamples) spec->samples = kMaxSamples;
	SDL_CalculateAudioSpec(spec);
	h->blockBytes = (int)spec->size;
	/* 0xMMMMSSSS: MMMM fragments of 2^SSSS bytes each. */
	fragments = (kFragments << 16) | log2Ceil(h->blockBytes);
	ioctl(h->fd, SNDCTL_DSP_SETFRAGMENT, &fragments); /* a hint: the device may keep its own */
	if (ioctl(h->fd, SNDCTL_DSP_GETBLKSIZE, &fragBytes) == 0 && fragBytes > 0 &&
	    fragBytes % h->blockBytes != 0) {
		fitBlocks(spec, fragBytes);
		h->blockBytes = (int)spec->size;
	}
	/* Without a confirmed fragment whole blocks of it, GETOSPACE is never safe to ask. */
	h->canAsk = fragBytes > 0 && fragBytes % h->blockBytes == 0;
	h->fragBytes = fragBytes;
	h->queued = 0;

	h->mixbuf = SDL_AllocAudioMem(h->blockBytes);
	if (!h->mixbuf) {
		close(h->fd);
		h->fd = -1;
		SDL_OutOfMemory();
		return -1;
	}
	h->pending = 0;
	raisePcm(h);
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
		if (h->queued < h->fragBytes) h->queued += (int)n;
	}
	return 0;
}

/* Whether a whole block fits now; *left is what the device has still to
 * play, as far as it can be known (0 before the first fragment is queued,
 * when the device cannot be asked; a whole buffer when it never can). */
static int roomForBlock(struct SDL_PrivateAudioData *h, int *left)
{
	audio_buf_info room;
	if (!h->canAsk) {
		*left = INT_MAX; /* the non-blocking write says when it is full */
		return 1;
	}
	if (h->queued < h->fragBytes) {
		*left = h->queued; /* not safe to ask yet, and an empty buffer holds a fragment */
		return 1;
	}
	if (ioctl(h->fd, SNDCTL_DSP_GETOSPACE, &room) != 0) return 0;
	*left = room.fragstotal * room.fragsize - room.bytes;
	return room.bytes >= h->blockBytes;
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

static int mixedThisFrame; /* blocks mixed since the last frame was shown */

void gp2x_audio_frame(void) { mixedThisFrame = 0; }

/* lowOnly: mix only for a device about to run dry (holding less than a block). */
static void pump(int lowOnly)
{
	static int busy; /* a callback that pumps events must not come back in here */
	SDL_AudioDevice *a = device;
	int blocks, left;
	if (!a || !a->enabled || busy) return;
	busy = 1;
	/* A bounded number per call: a device that never says "full" cannot hold the frame. */
	for (blocks = 0; blocks <= kFragments; ++blocks) {
		if (writePending(a->hidden) != 0) break;
		if (!roomForBlock(a->hidden, &left)) break;
		/* One block a frame, so the device fills over its first frames rather
		 * than all in one; more only when it is about to run dry, as a frame
		 * far too slow could leave it (a gap in the sound is worse). */
		if ((lowOnly || mixedThisFrame > 0) && left >= a->hidden->blockBytes) break;
		fillBlock(a);
		++mixedThisFrame;
	}
	busy = 0;
}

void gp2x_audio_pump(void) { pump(0); }

void gp2x_audio_keep_fed(void) { pump(1); }

/* Waits until what is queued has played, so that no sound plays at the
 * level being put back (the driver plays it out after the close). */
static void playOut(struct SDL_PrivateAudioData *h)
{
	audio_buf_info room;
	struct timespec t;
	long left;
	if (h->fd < 0 || !h->canAsk || h->queued < h->fragBytes || h->byteRate <= 0) return;
	if (ioctl(h->fd, SNDCTL_DSP_GETOSPACE, &room) < 0) return;
	left = (long)room.fragstotal * room.fragsize - room.bytes;
	if (left <= 0) return;
	t.tv_sec = left / h->byteRate;
	t.tv_nsec = (long)((long long)(left % h->byteRate) * 1000000000LL / h->byteRate);
	nanosleep(&t, NULL); /* the kernel's tick adds to it: never too short */
}

static void DSP_CloseAudio(_THIS)
{
	if (this->hidden->mixerFd >= 0) playOut(this->hidden);
	if (device == this) device = NULL;
	if (this->hidden->fd >= 0) close(this->hidden->fd); /* what is queued plays out */
	this->hidden->fd = -1;
	restorePcm(this->hidden);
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
	a->hidden->mixerFd = -1;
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

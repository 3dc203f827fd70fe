/* oss.c: the OSS answers of the firmware's mp2520f driver and the real-time playing model behind GETOSPACE. */
#include "oss.h"

#include <linux/soundcard.h>
#include <string.h>

/* The firmware's driver (drivers/sound/mp2520f-audio.c) plays signed 16-bit
 * only, from a buffer of 16 fragments of 32 KB. */
#define DRIVER_FRAG_BYTES 32768
#define DRIVER_FRAG_COUNT 16

void dsp_init(struct dsp *d) {
    int pcm_level = d->pcm_level, pcm_min = d->pcm_min;
    memset(d, 0, sizeof *d);
    d->format = AFMT_S16_LE;
    d->channels = 1;
    d->rate = 8000;
    d->frag_bytes = DRIVER_FRAG_BYTES;
    d->frag_count = DRIVER_FRAG_COUNT;
    d->pcm_level = pcm_level;
    d->pcm_min = pcm_min;
}

static uint64_t buffer_bytes(const struct dsp *d) { return (uint64_t)d->frag_bytes * (uint64_t)d->frag_count; }

#define NS_PER_S 1000000000ull

static uint64_t byte_rate(const struct dsp *d) {
    return (uint64_t)d->rate * (uint64_t)d->channels * (d->format == AFMT_S16_LE ? 2u : 1u);
}

/* Bytes queued and not yet played, times 10^9. */
static uint64_t queued_bns(const struct dsp *d) {
    const uint64_t all = d->written * NS_PER_S;
    return all > d->consumed_bns ? all - d->consumed_bns : 0;
}

static void drop_buffer(struct dsp *d, uint64_t size) {
    d->written = size;
    d->base = size;
    d->consumed_bns = size * NS_PER_S;
    d->playing = 0;
    d->dry = 0;
    d->over = 0;
}

void dsp_open(struct dsp *d, int64_t now_ns, uint64_t size) {
    dsp_observe(d, now_ns, size);
    struct dsp kept = *d;
    dsp_init(d);
    d->opened = 1;
    d->underruns = kept.underruns;
    d->oops = kept.oops;
    d->overfills = kept.overfills;
    d->silent_ns = kept.silent_ns;
    drop_buffer(d, size);
}

void dsp_observe(struct dsp *d, int64_t now_ns, uint64_t size) {
    if (size > 0) d->opened = 1;
    if (size < d->written) {
        /* Truncated by a reopen with O_TRUNC: what was queued is gone. */
        drop_buffer(d, size);
        return;
    }
    if (!d->playing) {
        if (size > d->written) {
            d->playing = 1;
            d->last_ns = now_ns;
        }
        d->written = size;
    }
    /* Bytes are only seen at observations (each query, and the supervisor's
     * few-millisecond poll), so new ones are taken to have come right after
     * the previous observation: a program that writes straight after
     * GETOSPACE is never blamed for the poll's delay. */
    if (size > d->written) d->dry = 0;
    d->written = size;
    int64_t dt = now_ns - d->last_ns;
    if (d->playing && dt > 0) {
        const uint64_t rate = byte_rate(d);
        const uint64_t wanted = (uint64_t)dt * rate; /* bytes times 10^9 */
        const uint64_t queued = queued_bns(d);
        if (queued > 0 && (d->pcm_min < 0 || d->pcm_level < d->pcm_min)) d->pcm_min = d->pcm_level;
        if (wanted <= queued) {
            d->consumed_bns += wanted;
        } else {
            d->consumed_bns = d->written * NS_PER_S;
            d->silent_ns += (double)((wanted - queued) / rate);
            if (!d->dry) ++d->underruns;
            d->dry = 1;
        }
        d->last_ns = now_ns;
    }
    /* A real device would have blocked the write; a plain file takes it. */
    int over = queued_bns(d) > (uint64_t)buffer_bytes(d) * NS_PER_S + NS_PER_S / 2;
    if (over && !d->over) ++d->overfills;
    d->over = over;
}

static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int dsp_ioctl(struct dsp *d, unsigned cmd, int io[4], int64_t now_ns, uint64_t size) {
    dsp_observe(d, now_ns, size);
    d->opened = 1;
    switch (cmd) {
    case SNDCTL_DSP_RESET:
        drop_buffer(d, size);
        return 0;
    case SNDCTL_DSP_SYNC:
    case SNDCTL_DSP_POST:
    case SNDCTL_DSP_NONBLOCK:
        return 0;
    case SNDCTL_DSP_SPEED:
        d->rate = clamp(io[0], 4000, 48000);
        io[0] = d->rate;
        return 0;
    case SNDCTL_DSP_STEREO:
        d->channels = io[0] == 0 ? 1 : 2;
        io[0] = d->channels - 1;
        return 0;
    case SNDCTL_DSP_CHANNELS:
        d->channels = io[0] == 1 ? 1 : 2;
        io[0] = d->channels;
        return 0;
    case SNDCTL_DSP_SETFMT:
        io[0] = d->format; /* whatever was asked: the driver knows one format */
        return 0;
    case SNDCTL_DSP_GETFMTS:
        io[0] = AFMT_S16_LE;
        return 0;
    case SNDCTL_DSP_SETFRAGMENT: {
        /* 0xMMMMSSSS: MMMM fragments of 2^SSSS bytes. OSS leaves the argument as
         * it was. Once data is written the DMA has its buffers: the call
         * succeeds and changes nothing. */
        unsigned v = (unsigned)io[0];
        if (d->written > d->base) return 0;
        d->frag_bytes = 1 << clamp((int)(v & 0xffff), 8, 16);
        d->frag_count = clamp((int)(v >> 16), 2, 64);
        return 0;
    }
    case SNDCTL_DSP_GETBLKSIZE:
        io[0] = d->frag_bytes;
        return 0;
    case SNDCTL_DSP_GETOSPACE: {
        /* The driver reads the DMA's current buffer with no check; until a
         * whole fragment is queued there is none, and the kernel oopses. */
        if (d->written - d->base < (uint64_t)d->frag_bytes) {
            d->oops = (int)cmd;
            return 0;
        }
        const uint64_t whole = (uint64_t)buffer_bytes(d) * NS_PER_S, queued = queued_bns(d);
        const int free_bytes = queued >= whole ? 0 : (int)((whole - queued) / NS_PER_S);
        io[0] = free_bytes / d->frag_bytes; /* fragments */
        io[1] = d->frag_count;              /* fragstotal */
        io[2] = d->frag_bytes;              /* fragsize */
        io[3] = free_bytes;                 /* bytes */
        return 0;
    }
    case SNDCTL_DSP_GETODELAY: {
        io[0] = (int)(queued_bns(d) / NS_PER_S);
        return 0;
    }
    default:
        return -1;
    }
}

void dsp_report(const struct dsp *d, FILE *out) {
    fprintf(out, "rate %d\n", d->rate);
    fprintf(out, "format %s\n", d->format == AFMT_S16_LE ? "S16_LE" : "U8");
    fprintf(out, "channels %d\n", d->channels);
    fprintf(out, "fragments %d\n", d->frag_count);
    fprintf(out, "fragment_bytes %d\n", d->frag_bytes);
    fprintf(out, "underruns %llu\n", (unsigned long long)d->underruns);
    fprintf(out, "silent_ms %llu\n", (unsigned long long)(d->silent_ns / 1e6 + 0.5));
    fprintf(out, "overfills %llu\n", (unsigned long long)d->overfills);
    if (d->pcm_min < 0)
        fprintf(out, "pcm_min none\n");
    else
        fprintf(out, "pcm_min %d\n", d->pcm_min);
}

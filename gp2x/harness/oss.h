/* oss.h: /dev/dsp as the firmware's OSS driver answers it, with a buffer played in real time. */
#ifndef GP2X_HARNESS_OSS_H
#define GP2X_HARNESS_OSS_H

#include <stdint.h>
#include <stdio.h>

struct dsp {
    int opened; /* an open of the device, an ioctl on it or bytes in it were seen */
    int format; /* AFMT_U8 or AFMT_S16_LE */
    int channels;
    int rate;
    int frag_bytes;
    int frag_count;
    /* The playing model. Bytes written are the device file's size; the device
     * plays them at the format's byte rate from the first byte on, and plays
     * silence whenever it has none. */
    int playing;
    int dry;
    int over;
    int64_t last_ns;
    uint64_t written;
    uint64_t base; /* the file's size when the buffer last started empty (open, RESET) */
    uint64_t consumed_bns; /* bytes played, times 10^9: whole numbers, so that no spacing of the
                              observations changes a byte of it (a run repeats itself exactly) */
    uint64_t underruns;
    uint64_t overfills;
    double silent_ns;
    int pcm_level; /* the codec's PCM level now, the lower side, set by the supervisor */
    int pcm_min;   /* the lowest PCM level in force while sound played; -1 before any */
    int oops;      /* the call the real kernel would have died in, or 0 */
};


void dsp_init(struct dsp *d);
/* A fresh open: OSS starts every open at its defaults and with an empty buffer. */
void dsp_open(struct dsp *d, int64_t now_ns, uint64_t size);
/* Advances the model to now_ns with the device file now holding size bytes. */
void dsp_observe(struct dsp *d, int64_t now_ns, uint64_t size);
/* Answers an OSS 'P' ioctl. io holds the argument (ints, as many as the call's
 * size) and takes the answer. Returns 0 when answered with success, -1 when the
 * call is not one this device answers (the caller lets it through). A call the
 * firmware's kernel oopses in sets d->oops to the call and returns 0. */
int dsp_ioctl(struct dsp *d, unsigned cmd, int io[4], int64_t now_ns, uint64_t size);
void dsp_report(const struct dsp *d, FILE *out);

#endif

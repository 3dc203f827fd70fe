/* mixer.c: /dev/mixer as the codec's driver (drivers/sound/mp2520f-ac97.c) answers it: levels that outlive programs, every write recorded. */
#include "mixer.h"

#include <linux/soundcard.h>
#include <stdio.h>

/* Answers mixer reads and writes from a table of levels, each packed with the left side in the low
   byte and the right in the next. A write leaves its channel in written for mixer_log_write, which
   must run before the next mixer_ioctl resets it. */
static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void mixer_init(struct mixer *m, int pcm) {
    for (int i = 0; i < 32; ++i) m->levels[i] = 100 | 100 << 8;
    m->levels[SOUND_MIXER_PCM] = pcm | pcm << 8;
    m->written = -1;
}

const char *mixer_channel_name(int channel) {
    static const char *const names[] = SOUND_DEVICE_NAMES;
    return channel >= 0 && channel < SOUND_MIXER_NRDEVICES ? names[channel] : "?";
}

int mixer_ioctl(struct mixer *m, unsigned cmd, int io[4]) {
    unsigned channel = cmd & 0xff;
    m->written = -1;
    /* Rebuilding the whole request from its low byte also checks the type, size and direction
       bits, so a different ioctl with the same number does not match. */
    if (cmd == (unsigned)MIXER_READ(channel)) {
        switch (channel) {
        case SOUND_MIXER_DEVMASK:
        case SOUND_MIXER_STEREODEVS:
            io[0] = SOUND_MASK_VOLUME | SOUND_MASK_PCM;
            return 0;
        case SOUND_MIXER_RECMASK:
        case SOUND_MIXER_RECSRC:
        case SOUND_MIXER_CAPS:
            io[0] = 0;
            return 0;
        default:
            if (channel >= SOUND_MIXER_NRDEVICES) return -1;
            io[0] = m->levels[channel];
            return 0;
        }
    }
    if (cmd == (unsigned)MIXER_WRITE(channel) && channel < SOUND_MIXER_NRDEVICES) {
        /* Each side arrives as a byte of up to 255: 0x50C8 asks for left 200 and right 80, and is
           stored and handed back as 100 and 80. */
        int left = clamp(io[0] & 0xff, 0, 100), right = clamp((io[0] >> 8) & 0xff, 0, 100);
        m->levels[channel] = left | right << 8;
        io[0] = m->levels[channel];
        m->written = (int)channel;
        return 0;
    }
    return -1;
}

void mixer_log_write(const struct mixer *m, int fd, long long ms) {
    if (m->written < 0) return;
    int level = m->levels[m->written];
    dprintf(fd, "%lld %s %d %d\n", ms, mixer_channel_name(m->written), level & 0xff, (level >> 8) & 0xff);
}

int mixer_pcm(const struct mixer *m) {
    int level = m->levels[SOUND_MIXER_PCM], left = level & 0xff, right = (level >> 8) & 0xff;
    return left < right ? left : right;
}

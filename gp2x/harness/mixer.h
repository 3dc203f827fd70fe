/* mixer.h: the codec's mixer, /dev/mixer: each channel's level, kept from before the program ran. */
#ifndef GP2X_HARNESS_MIXER_H
#define GP2X_HARNESS_MIXER_H

struct mixer {
    int levels[32];
    int written; /* the channel the last answered call wrote, or -1 */
};

/* Every channel at 100 a side but PCM, at pcm a side: the codec's level outlives programs. */
void mixer_init(struct mixer *m, int pcm);
/* Answers an OSS 'M' ioctl as dsp_ioctl does a 'P' one. */
int mixer_ioctl(struct mixer *m, unsigned cmd, int io[4]);
/* OSS's short name of a mixer channel ("vol", "pcm", ...). */
const char *mixer_channel_name(int channel);
/* After an answered call that wrote: its line "MS CHANNEL LEFT RIGHT" to fd. */
void mixer_log_write(const struct mixer *m, int fd, long long ms);
/* The PCM level in force: the quieter side. */
int mixer_pcm(const struct mixer *m);

#endif

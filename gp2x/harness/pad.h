/* pad.h: the --pad schedule, lines "SECONDS BUTTON down|up" turned into timed GPIO button masks. */
#ifndef GP2X_HARNESS_PAD_H
#define GP2X_HARNESS_PAD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct pad_event {
    int64_t at_ns; /* since the program started */
    uint32_t bit;
    int down;
    int line;
};

struct pad_schedule {
    struct pad_event *events; /* in time order; equal times keep the file's order */
    size_t count;
};

/* The bit of a GP2X button name (any case), or -1. */
int pad_button_bit(const char *name);

/* Reads FILE. On bad lines, writes one "FILE:LINE: what" message per line to
 * errors and returns -1; returns 0 with the schedule filled otherwise. */
int pad_parse(const char *path, struct pad_schedule *out, FILE *errors);

void pad_free(struct pad_schedule *s);

#endif

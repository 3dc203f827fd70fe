/* pad.c: reads and checks a --pad schedule file. */
#include "pad.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Turns a schedule text into an array of timed button masks. pad_parse cuts each line into fields,
   sends the time to parse_seconds and the name to pad_button_bit, and appends an event. A bad line
   is reported and counted while reading goes on, so one run shows them all; any failure ends in
   pad_free. A name's position in this table is its bit number, so reordering entries changes every
   mask: START, at index 8, becomes 0x100. */
static const char *const kButtons[] = {
    "UP", "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT", "RIGHT", "UPRIGHT", "START", "SELECT",
    "L",  "R",      "A",    "B",        "X",    "Y",         "VOLUP", "VOLDOWN", "CLICK",
};
#define BUTTON_COUNT (sizeof kButtons / sizeof kButtons[0])

int pad_button_bit(const char *name) {
    for (size_t i = 0; i < BUTTON_COUNT; ++i)
        if (strcasecmp(name, kButtons[i]) == 0) return (int)i;
    return -1;
}

/* Exact decimal seconds to nanoseconds, so "0.1" is 100 ms and not a float's neighbour of it. */
static int parse_seconds(const char *s, int64_t *ns) {
    int64_t whole = 0, frac = 0;
    int digits = 0, frac_digits = 0;
    const char *p = s;
    for (; isdigit((unsigned char)*p); ++p, ++digits) {
        /* Nine digits keep whole below 10^9, so the product with 10^9 further down still fits in
           int64_t. */
        if (digits >= 9) return -1; /* more than 31 years: surely a typo */
        whole = whole * 10 + (*p - '0');
    }
    if (*p == '.') {
        for (++p; isdigit((unsigned char)*p); ++p, ++frac_digits) {
            if (frac_digits >= 9) return -1;
            frac = frac * 10 + (*p - '0');
        }
    }
    /* "5." and ".5" pass, but a lone ".", a sign or trailing text does not. */
    if (*p != '\0' || digits + frac_digits == 0) return -1;
    /* Scales the fraction to nine digits: "1.25" leaves frac at 25 with two digits, and seven
       rounds make it 250000000. */
    for (int i = frac_digits; i < 9; ++i) frac *= 10;
    *ns = whole * 1000000000 + frac;
    return 0;
}

static int by_time(const void *a, const void *b) {
    const struct pad_event *x = a, *y = b;
    if (x->at_ns != y->at_ns) return x->at_ns < y->at_ns ? -1 : 1;
    /* qsort promises no order among equal elements, so the line number keeps simultaneous events
       in file order. */
    return x->line - y->line;
}

int pad_parse(const char *path, struct pad_schedule *out, FILE *errors) {
    out->events = NULL;
    out->count = 0;
    FILE *f = fopen(path, "r");
    if (!f) {
        fprintf(errors, "%s: cannot read the pad schedule: %s\n", path, strerror(errno));
        return -1;
    }
    size_t cap = 0;
    int bad = 0, line_no = 0;
    char *line = NULL;
    size_t line_cap = 0;
    while (getline(&line, &line_cap, f) >= 0) {
        ++line_no;
        /* A line holding only a comment is left without fields and is skipped below, like a blank
           one. */
        char *hash = strchr(line, '#');
        if (hash) *hash = '\0';
        char *fields[4];
        int n = 0;
        for (char *save = NULL, *tok = strtok_r(line, " \t\r\n\v\f", &save); tok;
             tok = strtok_r(NULL, " \t\r\n\v\f", &save)) {
            /* Extra fields are counted but not stored, so the message can give the true number
               without overrunning the array. */
            if (n < 4) fields[n] = tok;
            ++n;
        }
        if (n == 0) continue;
        const char *what = NULL;
        char detail[256];
        int64_t at = 0;
        int bit = -1, down = 0;
        if (n != 3) {
            snprintf(detail, sizeof detail, "expected 'SECONDS BUTTON down|up', found %d field%s", n,
                     n == 1 ? "" : "s");
            what = detail;
        } else if (parse_seconds(fields[0], &at) != 0) {
            snprintf(detail, sizeof detail, "bad time '%.40s': give seconds since the start, like 0 or 1.25",
                     fields[0]);
            what = detail;
        } else if ((bit = pad_button_bit(fields[1])) < 0) {
            snprintf(detail, sizeof detail,
                     "unknown button '%.40s': one of UP UPLEFT LEFT DOWNLEFT DOWN DOWNRIGHT RIGHT UPRIGHT "
                     "START SELECT L R A B X Y VOLUP VOLDOWN CLICK",
                     fields[1]);
            what = detail;
        } else if (strcasecmp(fields[2], "down") == 0) {
            down = 1;
        } else if (strcasecmp(fields[2], "up") != 0) {
            snprintf(detail, sizeof detail, "expected 'down' or 'up', found '%.40s'", fields[2]);
            what = detail;
        }
        if (what) {
            fprintf(errors, "%s:%d: %s\n", path, line_no, what);
            ++bad;
            continue;
        }
        if (out->count == cap) {
            cap = cap ? cap * 2 : 16;
            /* Kept in a separate pointer because a failed realloc leaves the old block allocated,
               and pad_free must still find it. */
            struct pad_event *grown = realloc(out->events, cap * sizeof *grown);
            if (!grown) {
                fprintf(errors, "%s: out of memory\n", path);
                bad = 1;
                break;
            }
            out->events = grown;
        }
        out->events[out->count++] = (struct pad_event){at, (uint32_t)1 << bit, down, line_no};
    }
    /* getline returns -1 both at the end and on an error; errno is saved here before free and
       fclose can change it. */
    int read_errno = ferror(f) ? errno : 0;
    free(line);
    fclose(f);
    if (read_errno) {
        fprintf(errors, "%s: cannot read the pad schedule: %s\n", path, strerror(read_errno));
        bad = 1;
    }
    if (bad) {
        pad_free(out);
        return -1;
    }
    qsort(out->events, out->count, sizeof *out->events, by_time);
    return 0;
}

void pad_free(struct pad_schedule *s) {
    free(s->events);
    s->events = NULL;
    s->count = 0;
}

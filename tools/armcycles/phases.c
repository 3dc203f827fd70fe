/* phases: the call stack of named functions that splits a frame's cycles into draw, flip, music, sound, events and idle. */
#include "phases.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *const names[PHASE_COUNT] = {"draw", "flip", "music", "sound", "events", "idle", "frame"};

struct entry {
    uint32_t vaddr;
    int phase;
};
static struct entry *entries; /* sorted by address */
static size_t n_entries;

enum { MAX_DEPTH = 64 }; /* the program nests a handful; deeper means returns were missed */
static struct {
    int phase;
    uint32_t ret;
} stack[MAX_DEPTH];
static unsigned depth;
static uint32_t last_call_return;
static uint64_t mark;
static uint64_t totals[PHASE_COUNT];

const char *phase_name(int phase) { return phase >= 0 && phase < PHASE_COUNT ? names[phase] : "?"; }

static int by_address(const void *a, const void *b) {
    const struct entry *x = a, *y = b;
    return x->vaddr < y->vaddr ? -1 : x->vaddr > y->vaddr;
}

int phases_load(const char *path, char *err, size_t err_size) {
    FILE *f = fopen(path, "r");
    if (!f) {
        snprintf(err, err_size, "%s: cannot open it", path);
        return -1;
    }
    char line[256];
    int number = 0, ok = 1;
    while (ok && fgets(line, sizeof line, f)) {
        ++number;
        if (line[0] == '#' || line[0] == '\n') continue;
        char *end;
        const unsigned long vaddr = strtoul(line, &end, 16);
        char name[16];
        int phase = -1;
        if (end != line && sscanf(end, " %15s", name) == 1)
            for (int p = 0; p < PHASE_COUNT; ++p)
                if (!strcmp(name, names[p])) phase = p;
        if (phase < 0 || vaddr == 0 || vaddr > 0xffffffffUL || (vaddr & 3)) {
            snprintf(err, err_size,
                     "%s:%d: expected a word-aligned HEXADDRESS and one of draw flip music sound events idle frame",
                     path, number);
            ok = 0;
            break;
        }
        struct entry *grown = realloc(entries, (n_entries + 1) * sizeof *entries);
        if (!grown) {
            snprintf(err, err_size, "%s: out of memory", path);
            ok = 0;
            break;
        }
        entries = grown;
        entries[n_entries++] = (struct entry){(uint32_t)vaddr, phase};
    }
    fclose(f);
    if (ok) qsort(entries, n_entries, sizeof *entries, by_address);
    return ok ? 0 : -1;
}

int phases_entry(uint32_t vaddr) {
    size_t lo = 0, hi = n_entries;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (entries[mid].vaddr < vaddr)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < n_entries && entries[lo].vaddr == vaddr ? entries[lo].phase : -1;
}

uint32_t phases_call_return(const uint32_t *insns, size_t n, uint32_t vaddr) {
    uint32_t ret = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = insns[i], cond = w >> 28;
        if (cond == 0xf) continue;                  /* not a conditional form on ARMv4T */
        if ((w & 0x0f000000) == 0x0b000000)         /* bl */
            ret = vaddr + 4 * (uint32_t)i + 4;
        else if ((w & 0x0fffffff) == 0x01a0e00f)    /* mov lr, pc: pc reads 8 ahead */
            ret = vaddr + 4 * (uint32_t)i + 8;
    }
    return ret;
}

int phases_block(uint32_t vaddr, int entry_phase, uint32_t call_return, uint64_t cycles_now) {
    int current = PHASE_DRAW; /* the innermost real phase: a FRAME mark charges its caller's */
    for (unsigned i = depth; i-- > 0;)
        if (stack[i].phase != PHASE_FRAME) {
            current = stack[i].phase;
            break;
        }
    totals[current] += cycles_now - mark;
    mark = cycles_now;
    int ended = -1;
    /* The topmost frame returning here ends, with any left above it by a
     * function that was left by a tail call and so never returned itself. */
    for (unsigned i = depth; i-- > 0;)
        if (stack[i].ret == vaddr) {
            ended = stack[i].phase;
            depth = i;
            break;
        }
    if (entry_phase >= 0) {
        if (depth == MAX_DEPTH) { /* returns were missed: start again from the outermost */
            memmove(stack, stack + 1, (MAX_DEPTH - 1) * sizeof stack[0]);
            --depth;
        }
        stack[depth].phase = entry_phase;
        stack[depth].ret = last_call_return;
        ++depth;
    }
    /* The call this block makes, if any, is what the next named entry returns to. */
    if (call_return) last_call_return = call_return;
    return ended;
}

const uint64_t *phases_totals(void) { return totals; }

int phases_within(int phase) {
    for (unsigned i = 0; i < depth; ++i)
        if (stack[i].phase == phase) return 1;
    return 0;
}

unsigned phases_depth(void) { return depth; }

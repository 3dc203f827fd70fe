/* timed: the cycle model as the handheld's clock, and a line of cycles.txt for every flip. */
#ifndef TIMED_H
#define TIMED_H

#include <stdint.h>

/* Starts a timed run: maps the clock page, reads the phase table, and writes
 * cycles.txt's first line. 0, or -1 with the reason on stderr. */
int timed_start(const char *phases_path, const char *cycles_path, const char *memory);

/* Nonzero once timed_start has succeeded. */
int timed_on(void);

/* Each block as it starts, with the model's clock before its own cycles. */
void timed_block(uint32_t vaddr, int phase_entry, uint32_t call_return, uint64_t cycles);

/* At the program's end: the last flip's line is out; anything else to say. */
void timed_finish(uint64_t cycles);

#endif

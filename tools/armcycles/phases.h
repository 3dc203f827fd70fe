/* phases: which part of a frame the program is in, from the functions it has entered, for the timed handheld. */
/*
 * A frame's cycles are split into DRAW (everything not below), FLIP, MUSIC
 * (decoding and mixing), SOUND (feeding the device), EVENTS and IDLE
 * (waiting: sleeps, the wait for the vertical blank, the pace's spin).
 * The table names function entry points, resolved from the program's
 * symbols by the script that starts the run: a line "HEXADDRESS PHASE".
 *
 * The plugin sees blocks, not registers, so a call's return address is
 * taken from the code: a block that ends in `bl` returns to the word after
 * it, and `mov lr, pc` (ARMv4T's indirect call) to the word after the next.
 * Entering a named function pushes its phase with the last such address;
 * reaching that address pops it. The innermost phase gets the cycles, so
 * the music mixed from inside a flip counts as MUSIC.
 *
 * FRAME is no part of a frame's cycles but a mark: the function that makes
 * one frame of the show's loop. Its cycles go to the phase it was called
 * from (draw, at the top), and phases_within() tells whether a flip belongs
 * to the show's loop or to the start-up around it.
 */
#ifndef PHASES_H
#define PHASES_H

#include <stddef.h>
#include <stdint.h>

enum phase { PHASE_DRAW, PHASE_FLIP, PHASE_MUSIC, PHASE_SOUND, PHASE_EVENTS, PHASE_IDLE, PHASE_FRAME, PHASE_COUNT };

/* The phase's name as the table spells it ("draw", "flip", ..., "frame"). */
const char *phase_name(int phase);

/* Reads the table; 0, or -1 with a message naming the line in err. */
int phases_load(const char *path, char *err, size_t err_size);

/* The phase a block starting at vaddr enters, or -1. */
int phases_entry(uint32_t vaddr);

/* The address a call made by this block returns to, or 0 if it makes none.
 * insns are the block's instruction words, the first at vaddr. */
uint32_t phases_call_return(const uint32_t *insns, size_t n, uint32_t vaddr);

/* Called as each block starts, with the cycles counted so far: the cycles
 * since the last block go to the phase then current. Returns the phase that
 * ended here (its caller was reached again), or -1. */
int phases_block(uint32_t vaddr, int entry_phase, uint32_t call_return, uint64_t cycles_now);

/* Whether a frame of the kind is on the stack now. */
int phases_within(int phase);

/* Cycles charged to each phase since the start; the caller keeps the last
 * flip's copy to make a frame's figures. */
const uint64_t *phases_totals(void);

/* Calls whose return was never seen (a longjmp, a tail call out): left on the stack. */
unsigned phases_depth(void);

#endif

/* rand() and srand() with the sequence of glibc, the C library of the desktop and the handheld.
 *
 * The fire seeds its bottom row from rand() every frame, so the browser's C
 * library (musl, another generator) would draw another fire. This is glibc's
 * additive feedback generator TYPE_3: 31 words, taps 3 apart, seeded by the
 * Park-Miller step and run 310 times before the first output. Defining both
 * functions here keeps the C library's versions out of the link.
 */
#include <stdint.h>
#include <stdlib.h>

enum { kWords = 31, kSeparation = 3, kWarmUp = 10 * kWords };

/* The generator's state; one per program, as in glibc. */
static int32_t state[kWords];
static int front, rear; /* indices of glibc's fptr and rptr */
static int seeded;

static int32_t next(void)
{
	uint32_t v = (uint32_t)state[front] + (uint32_t)state[rear];
	state[front] = (int32_t)v;
	front = (front + 1) % kWords;
	rear = (rear + 1) % kWords;
	return (int32_t)(v >> 1);
}

void srand(unsigned seed)
{
	int32_t word = seed == 0 ? 1 : (int32_t)seed;
	int i;
	state[0] = word;
	for (i = 1; i < kWords; ++i) {
		/* 16807 * word mod (2^31 - 1) without overflow (Schrage) */
		int32_t hi = word / 127773, lo = word % 127773;
		word = 16807 * lo - 2836 * hi;
		if (word < 0) word += 2147483647;
		state[i] = word;
	}
	front = kSeparation;
	rear = 0;
	for (i = 0; i < kWarmUp; ++i) next();
	seeded = 1;
}

int rand(void)
{
	if (!seeded) srand(1); /* glibc's initial table is the state seed 1 gives */
	return next();
}

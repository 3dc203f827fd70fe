/* atomic.c: the atomic operations gcc leaves to a library on ARMv4T, for one core and one thread.
 *
 * ARMv4T has no exclusive loads and stores; its swap instructions are atomic
 * against everything that can interrupt a single thread (signal handlers).
 * The only other party, the kernel, never reorders memory behind a
 * uniprocessor's back, so a barrier need only stop the compiler. */
#include <stdint.h>

void __sync_synchronize(void) { __asm__ volatile("" ::: "memory"); }

uint8_t __atomic_exchange_1(volatile void* p, uint8_t v, int order) {
    uint32_t old;
    (void)order;
    __asm__ volatile("swpb %0, %1, [%2]" : "=&r"(old) : "r"((uint32_t)v), "r"(p) : "memory");
    return (uint8_t)old;
}

unsigned int __atomic_exchange_4(volatile void* p, unsigned int v, int order) {
    unsigned int old;
    (void)order;
    __asm__ volatile("swp %0, %1, [%2]" : "=&r"(old) : "r"(v), "r"(p) : "memory");
    return old;
}

/* Read-modify-write without a swap: only the program's one thread uses these
 * (reference counts), never a signal handler. */
unsigned int __atomic_fetch_add_4(volatile void* p, unsigned int v, int order) {
    volatile unsigned int* q = (volatile unsigned int*)p;
    const unsigned int old = *q;
    (void)order;
    *q = old + v;
    return old;
}

unsigned int __atomic_fetch_sub_4(volatile void* p, unsigned int v, int order) {
    volatile unsigned int* q = (volatile unsigned int*)p;
    const unsigned int old = *q;
    (void)order;
    *q = old - v;
    return old;
}

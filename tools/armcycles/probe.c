/* probe.c: libc-free ARMv4T loops whose ARM920T cycle counts are worked out by hand in test_probes.sh. */
/*
 *   probe MODE N
 * runs MODE's loop N times and exits. Each loop is written in assembly so
 * the compiler cannot change what is counted; the test runs N and 2N and
 * takes the difference, so start-up and the loop's first cold misses cancel.
 */
#include "../../gp2x/harness/probes/sys.h"

static u32 buffer[80 * 1032] __attribute__((aligned(4096))); /* 80 pages and a line apart: 330 KB */

/* The loops for memory mapped uncached, or named so: the same word loaded or stored again and
   again, by KIND "load", "store", "ldm" (eight registers), "stm" (eight registers) or
   "stm-across-1kb" (eight registers, four each side of a 1 KB boundary, where the ARM920T's bus
   splits a burst). Returns 2 for an unknown kind. */
static int uncached_loop(const char *kind, unsigned long n, u32 *at) {
    register unsigned long r0 __asm__("r0") = n;
    register u32 *r2 __asm__("r2") = at;
    if (str_eq(kind, "load"))
        __asm__ volatile("1:\tldr r1, [r2]\n\tsubs r0, r0, #1\n\tbne 1b" : "+r"(r0) : "r"(r2) : "r1", "cc", "memory");
    else if (str_eq(kind, "store"))
        __asm__ volatile("1:\tstr r1, [r2]\n\tsubs r0, r0, #1\n\tbne 1b" : "+r"(r0) : "r"(r2) : "r1", "cc", "memory");
    else if (str_eq(kind, "ldm"))
        __asm__ volatile("1:\tldmia r2, {r4-r11}\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "cc", "memory");
    else if (str_eq(kind, "stm") || str_eq(kind, "stm-across-1kb")) {
        if (kind[3]) r2 += (1024 - 16) / 4;
        __asm__ volatile("1:\tstmia r2, {r4-r11}\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "cc", "memory");
    } else
        return 2;
    return 0;
}

static int starts(const char *s, const char *prefix) {
    while (*prefix && *s == *prefix) ++s, ++prefix;
    return !*prefix;
}

static unsigned long parse(const char *s) {
    unsigned long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10 + (unsigned long)(*s - '0');
    return *s ? 0 : v;
}

int probe_main(int argc, char **argv, char **envp) {
    (void)envp;
    unsigned long n = argc == 3 ? parse(argv[2]) : 0;
    if (!n) {
        put("usage: probe MODE N (N a positive number)\n");
        return 2;
    }
    const char *mode = argv[1];
    register unsigned long r0 __asm__("r0") = n;
    register u32 *r2 __asm__("r2") = buffer;
    if (str_eq(mode, "alu")) {
        /* four ALU ops, one with a register-specified shift, then the loop's subs and taken branch */
        __asm__ volatile("mov r5, #3\n1:\tadd r1, r1, #1\n\teor r3, r3, r1\n\torr r4, r4, r3, lsl r5\n\t"
                         "add r6, r6, r4\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "r1", "r3", "r4", "r5", "r6", "cc");
    } else if (str_eq(mode, "load-now")) {
        __asm__ volatile("1:\tldr r1, [r2]\n\tadd r3, r3, r1\n\tadd r4, r4, #1\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "cc", "memory");
    } else if (str_eq(mode, "load-later")) {
        __asm__ volatile("1:\tldr r1, [r2]\n\tadd r4, r4, #1\n\tadd r3, r3, r1\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "cc", "memory");
    } else if (str_eq(mode, "byte-now")) {
        __asm__ volatile("1:\tldrb r1, [r2]\n\tadd r3, r3, r1\n\tadd r4, r4, #1\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "cc", "memory");
    } else if (str_eq(mode, "byte-later")) {
        __asm__ volatile("1:\tldrb r1, [r2]\n\tadd r4, r4, #1\n\tadd r3, r3, r1\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "cc", "memory");
    } else if (str_eq(mode, "miss")) {
        /* one load a line, never the same line twice: N at most 10000 */
        if (n > 10000) return 2;
        __asm__ volatile("1:\tldr r1, [r2], #32\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0), "+r"(r2) : : "r1", "cc", "memory");
    } else if (str_eq(mode, "store")) {
        /* eight single-word stores that miss (the cache allocates on reads only) */
        __asm__ volatile("1:\tstr r1, [r2]\n\tstr r1, [r2, #4]\n\tstr r1, [r2, #8]\n\tstr r1, [r2, #12]\n\t"
                         "str r1, [r2, #16]\n\tstr r1, [r2, #20]\n\tstr r1, [r2, #24]\n\tstr r1, [r2, #28]\n\t"
                         "subs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "cc", "memory");
    } else if (str_eq(mode, "store-multiple")) {
        /* one eight-word store multiple a turn: one address, eight words in the buffer */
        __asm__ volatile("1:\tstmia r2, {r4-r11}\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "cc", "memory");
    } else if (str_eq(mode, "cond-pass") || str_eq(mode, "cond-fail")) {
        /* a conditional load and its use: r0 is never 0 inside the loop, so NE passes and EQ fails */
        if (mode[5] == 'p')
            __asm__ volatile("1:\tcmp r0, #0\n\tldrne r1, [r2]\n\taddne r3, r3, r1\n\tsubs r0, r0, #1\n\tbne 1b"
                             : "+r"(r0) : "r"(r2) : "r1", "r3", "cc", "memory");
        else
            __asm__ volatile("1:\tcmp r0, #0\n\tldreq r1, [r2]\n\taddeq r3, r3, r1\n\tsubs r0, r0, #1\n\tbne 1b"
                             : "+r"(r0) : "r"(r2) : "r1", "r3", "cc", "memory");
    } else if (str_eq(mode, "pc-write")) {
        /* an ALU write to the PC, then the loop */
        __asm__ volatile("1:\tadr r6, 2f\n\tmov pc, r6\n2:\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "r6", "cc");
    } else if (str_eq(mode, "pc-load")) {
        /* a load into the PC from a word the loop has just stored */
        __asm__ volatile("1:\tadr r6, 2f\n\tstr r6, [r2]\n\tldr pc, [r2]\n2:\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r6", "cc", "memory");
    } else if (str_eq(mode, "call")) {
        /* bl to a function that returns with bx lr */
        __asm__ volatile("b 4f\n3:\tbx lr\n4:\n1:\tbl 3b\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "lr", "cc");
    } else if (str_eq(mode, "swap")) {
        /* swp, its result used at once */
        __asm__ volatile("1:\tswp r1, r3, [r2]\n\tadd r4, r4, r1\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "cc", "memory");
    } else if (str_eq(mode, "across-blocks")) {
        /* a byte load, a branch not taken that ends qemu's block, and the load's use in the next */
        __asm__ volatile("1:\tcmp r0, #0\n\tldrb r1, [r2]\n\tbeq 3f\n\tadd r3, r3, r1\n3:\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "cc", "memory");
    } else if (str_eq(mode, "mul-small")) {
        __asm__ volatile("1:\tmov r5, #100\n\tmul r3, r4, r5\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "r3", "r4", "r5", "cc");
    } else if (str_eq(mode, "mul-large")) {
        __asm__ volatile("1:\tmov r5, #0x40000000\n\tmul r3, r4, r5\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "r3", "r4", "r5", "cc");
    } else if (str_eq(mode, "mul-loaded-small") || str_eq(mode, "mul-loaded-large")) {
        /* Rs comes from memory, so only its value at run time can decide */
        buffer[0] = mode[11] == 's' ? 100u : 0x40000000u;
        __asm__ volatile("1:\tldr r5, [r2]\n\tmul r3, r4, r5\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : "r"(r2) : "r3", "r4", "r5", "cc", "memory");
    } else if (str_eq(mode, "umull-large")) {
        __asm__ volatile("1:\tmov r5, #0x40000000\n\tumull r3, r6, r4, r5\n\tsubs r0, r0, #1\n\tbne 1b"
                         : "+r"(r0) : : "r3", "r4", "r5", "r6", "cc");
    } else if (str_eq(mode, "pages")) {
        /* N passes, each one load in each of 80 pages: more pages than the TLB's 64 entries. The
           stride of a page and a line spreads the 80 lines over the cache's 8 segments, so after
           the first pass every load hits the cache and only the TLB misses. */
        __asm__ volatile("mov r5, #4096\n\tadd r5, r5, #32\n"
                         "2:\tmov r1, #80\n\tmov r3, r2\n"
                         "1:\tldr r4, [r3], r5\n\tsubs r1, r1, #1\n\tbne 1b\n\t"
                         "subs r0, r0, #1\n\tbne 2b"
                         : "+r"(r0) : "r"(r2) : "r1", "r3", "r4", "r5", "cc", "memory");
    } else if (starts(mode, "fb-") || starts(mode, "mem-")) {
        /* the screen and the device registers as the demo maps them: the model learns them from open and mmap2 */
        long fd = sys_open(mode[0] == 'f' ? "/dev/fb0" : "/dev/mem", O_RDWR);
        long map = fd < 0 ? -1 : sys_mmap2(0, 4096, 3, 1, fd, 0); /* PROT_READ|PROT_WRITE, MAP_SHARED */
        if (fd < 0 || (unsigned long)map > 0xFFFFF000ul) {
            put("probe: cannot map the device\n");
            return 1;
        }
        if (uncached_loop(mode + (mode[0] == 'f' ? 3 : 4), n, (u32 *)map)) {
            put("probe: unknown mode\n");
            return 2;
        }
    } else if (starts(mode, "buffer-")) {
        /* the probe's own buffer: cached, unless the range is named uncached */
        if (uncached_loop(mode + 7, n, buffer)) {
            put("probe: unknown mode\n");
            return 2;
        }
    } else {
        put("probe: unknown mode\n");
        return 2;
    }
    return 0;
}

/* sys.h: a libc-free runtime for the harness probes: raw old-form ARM system calls and plain-text output. */
#ifndef PROBE_SYS_H
#define PROBE_SYS_H

/* Gives a probe its start, its system calls and buffered text output without a C library. Control
   enters at _start, which hands the initial stack pointer to probe_entry; that runs the probe's
   own probe_main and exits with its return value. The printing helpers all go through put into one
   shared buffer, so a probe that leaves by sys_exit or sys_execve itself has to call flush first. */
typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned long long u64;

/* The call number lives in the swi instruction itself, as Linux 2.4 on ARM expects. */
#define SYS(n, a, b, c, d, e, f)                                                                              \
    ({                                                                                                        \
        register long r0 __asm__("r0") = (long)(a);                                                           \
        register long r1 __asm__("r1") = (long)(b);                                                           \
        register long r2 __asm__("r2") = (long)(c);                                                           \
        register long r3 __asm__("r3") = (long)(d);                                                           \
        register long r4 __asm__("r4") = (long)(e);                                                           \
        register long r5 __asm__("r5") = (long)(f);                                                           \
        __asm__ volatile("swi %1" : "+r"(r0) : "i"(0x900000 + (n)), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5) \
                         : "memory");                                                                         \
        r0;                                                                                                   \
    })

/* Results come back raw from the kernel: a failure is a negated errno value, as there is no errno
   variable here. */
#define sys_exit(code) SYS(1, code, 0, 0, 0, 0, 0)
#define sys_read(fd, buf, n) SYS(3, fd, buf, n, 0, 0, 0)
#define sys_write(fd, buf, n) SYS(4, fd, buf, n, 0, 0, 0)
#define sys_open(path, flags) SYS(5, path, flags, 0, 0, 0, 0)
#define sys_close(fd) SYS(6, fd, 0, 0, 0, 0, 0)
#define sys_execve(path, argv, envp) SYS(11, path, argv, envp, 0, 0, 0)
#define sys_chdir(path) SYS(12, path, 0, 0, 0, 0, 0)
#define sys_lseek(fd, off, whence) SYS(19, fd, off, whence, 0, 0, 0)
#define sys_ioctl(fd, cmd, arg) SYS(54, fd, cmd, arg, 0, 0, 0)
#define sys_gettimeofday(tv) SYS(78, tv, 0, 0, 0, 0, 0)
#define sys_nanosleep(ts) SYS(162, ts, 0, 0, 0, 0, 0)
/* The offset counts 4096-byte units, not bytes: byte offset 0x10000 is passed as 16. */
#define sys_mmap2(addr, len, prot, flags, fd, pgoff) SYS(192, addr, len, prot, flags, fd, pgoff)

#define O_RDONLY 0
#define O_WRONLY 1
#define O_RDWR 2
#define O_NONBLOCK 04000

/* gcc may call these for struct copies even without a libc. */
void *memset(void *d, int c, __SIZE_TYPE__ n) {
    unsigned char *p = d;
    while (n--) *p++ = (unsigned char)c;
    return d;
}
void *memcpy(void *d, const void *s, __SIZE_TYPE__ n) {
    unsigned char *p = d;
    const unsigned char *q = s;
    while (n--) *p++ = *q++;
    return d;
}

static inline unsigned long str_len(const char *s) {
    unsigned long n = 0;
    while (s[n]) ++n;
    return n;
}

/* The loop stops at the first difference or at the end of a, so the last comparison holds only if
   both strings ended together: "ab" against "abc" compares the terminator with 'c' and gives 0. */
static inline int str_eq(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

/* Whole lines per write, so the system-call log stays readable. */
static char out_buf[1024];
static unsigned out_len;

static inline void flush(void) {
    if (out_len) sys_write(1, out_buf, out_len);
    out_len = 0;
}

static inline void put(const char *s) {
    for (; *s; ++s) {
        /* Making room before the store keeps the index in range; a line longer than 1024 bytes
           therefore takes more than one write. */
        if (out_len == sizeof out_buf) flush();
        out_buf[out_len++] = *s;
        if (*s == '\n') flush();
    }
}

/* Digits are filled in from the end of the buffer: -42 stores '2', '4', '-' at 22, 21 and 20, and
   printing starts at 20. The do loop runs once even for zero, giving "0". */
static inline void put_num(long long v) {
    char buf[24];
    int i = 23;
    unsigned long long u = v < 0 ? (unsigned long long)-v : (unsigned long long)v;
    buf[i] = '\0';
    do buf[--i] = (char)('0' + u % 10); while ((u /= 10) != 0);
    if (v < 0) buf[--i] = '-';
    put(buf + i);
}

/* Always 16 digits with leading zeros: 255 prints as 00000000000000ff. */
static inline void put_hex64(u64 v) {
    char buf[17];
    for (int i = 15; i >= 0; --i, v >>= 4) buf[i] = "0123456789abcdef"[v & 15];
    buf[16] = '\0';
    put(buf);
}

/* "name v1 v2 ...\n" in one go. */
static inline void line(const char *name, int n, const long *v) {
    put(name);
    for (int i = 0; i < n; ++i) {
        put(" ");
        put_num(v[i]);
    }
    put("\n");
}

static inline long now_ms(void) {
    long tv[2];
    sys_gettimeofday(tv);
    return tv[0] * 1000 + tv[1] / 1000;
}

static inline void sleep_ms(long ms) {
    /* Seconds and the rest in nanoseconds: 1500 ms becomes 1 and 500000000. */
    long ts[2] = {ms / 1000, (ms % 1000) * 1000000};
    sys_nanosleep(ts);
}

/* Each byte is mixed in before the multiplication, which wraps at 64 bits; empty input returns the
   starting value. */
static inline u64 fnv1a(const unsigned char *p, unsigned long n) {
    u64 h = 14695981039346656037ull;
    for (unsigned long i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

int probe_main(int argc, char **argv, char **envp);

/* Not static, because _start reaches it by name from assembly. */
void probe_entry(long *sp) {
    int argc = (int)sp[0];
    char **argv = (char **)(sp + 1);
    /* The extra 1 steps over argv's NULL: with argc 2, the environment starts at sp[4]. */
    int code = probe_main(argc, argv, argv + argc + 1);
    /* A last line without a newline is still buffered here. */
    flush();
    sys_exit(code);
}

/* The kernel leaves argc at [sp], argv after it, the environment after argv's NULL. */
__attribute__((naked)) void _start(void) { __asm__("mov r0, sp\n\tb probe_entry"); }

#endif

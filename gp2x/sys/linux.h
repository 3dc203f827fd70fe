/* linux.h: the handheld's kernel as this layer calls it: Linux 2.4's ARM system calls in their old form.
 *
 * The call number is the swi instruction's own immediate, 0x900000 + n, and
 * the arguments are in r0 to r5; r0 comes back with the result, or with
 * -errno (-4095..-1). Only calls that Linux 2.4 on ARM has are named here:
 * gp2x/sys/syscalls-2.4.txt is the table the tests check the logs against.
 * Internal to the system layer. */
#ifndef GP2X_LINUX_H
#define GP2X_LINUX_H

#define LNX_exit 1
#define LNX_read 3
#define LNX_write 4
#define LNX_open 5
#define LNX_close 6
#define LNX_unlink 10
#define LNX_mknod 14
#define LNX_execve 11
#define LNX_chdir 12
#define LNX_lseek 19
#define LNX_getpid 20
#define LNX_access 33
#define LNX_kill 37
#define LNX_rename 38
#define LNX_mkdir 39
#define LNX_rmdir 40
#define LNX_dup 41
#define LNX_times 43
#define LNX_brk 45
#define LNX_sync 36
#define LNX_ioctl 54
#define LNX_fcntl 55
#define LNX_umask 60
#define LNX_dup2 63
#define LNX_getrusage 77
#define LNX_gettimeofday 78
#define LNX_symlink 83
#define LNX_readlink 85
#define LNX_truncate 92
#define LNX_fchmod 94
#define LNX_munmap 91
#define LNX_setitimer 104
#define LNX_stat 106
#define LNX_lstat 107
#define LNX_fstat 108
#define LNX_wait4 114
#define LNX_uname 122
#define LNX_mprotect 125
#define LNX_getdents 141
#define LNX_sched_yield 158
#define LNX_nanosleep 162
#define LNX_sigreturn 119
#define LNX_rt_sigaction 174
#define LNX_rt_sigprocmask 175
#define LNX_getcwd 183
#define LNX_mmap2 192

/* The call itself. Each argument goes in its register; the kernel keeps
 * every register but r0. */
#define LNX_CALL_(n, ...)                                                            \
    __asm__ volatile("swi %[nr]" : "+r"(r0) : [nr] "i"(0x900000 + (n)), ##__VA_ARGS__ : "memory")

/* The arguments are evaluated before any register is loaded: a call made
 * while evaluating one would clobber the registers already set. */
#define lnx_call0(n) ({ register long r0 __asm__("r0") = 0; LNX_CALL_(n); r0; })
#define lnx_call1(n, a) ({ long a_ = (long)(a); register long r0 __asm__("r0") = a_; LNX_CALL_(n); r0; })
#define lnx_call2(n, a, b)                                                           \
    ({ long a_ = (long)(a), b_ = (long)(b);                                          \
       register long r0 __asm__("r0") = a_; register long r1 __asm__("r1") = b_;       \
       LNX_CALL_(n, "r"(r1)); r0; })
#define lnx_call3(n, a, b, c)                                                        \
    ({ long a_ = (long)(a), b_ = (long)(b), c_ = (long)(c);                          \
       register long r0 __asm__("r0") = a_; register long r1 __asm__("r1") = b_;       \
       register long r2 __asm__("r2") = c_; LNX_CALL_(n, "r"(r1), "r"(r2)); r0; })
#define lnx_call4(n, a, b, c, d)                                                     \
    ({ long a_ = (long)(a), b_ = (long)(b), c_ = (long)(c), d_ = (long)(d);          \
       register long r0 __asm__("r0") = a_; register long r1 __asm__("r1") = b_;       \
       register long r2 __asm__("r2") = c_; register long r3 __asm__("r3") = d_;       \
       LNX_CALL_(n, "r"(r1), "r"(r2), "r"(r3)); r0; })
#define lnx_call6(n, a, b, c, d, e, f)                                               \
    ({ long a_ = (long)(a), b_ = (long)(b), c_ = (long)(c), d_ = (long)(d), e_ = (long)(e), f_ = (long)(f); \
       register long r0 __asm__("r0") = a_; register long r1 __asm__("r1") = b_;       \
       register long r2 __asm__("r2") = c_; register long r3 __asm__("r3") = d_;       \
       register long r4 __asm__("r4") = e_; register long r5 __asm__("r5") = f_;       \
       LNX_CALL_(n, "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)); r0; })

/* A result in -4095..-1 is an error number. */
static inline int lnx_failed(long r) { return (unsigned long)r >= (unsigned long)-4095; }

/* Sets errno (newlib's numbering) from a failed call's result and returns -1;
 * passes any other result through. */
long lnx_result(long r);
/* Linux's error number in newlib's numbering. */
int lnx_errno(int linux_errno);

/* Linux 2.4's timeval and timespec hold 32-bit seconds; newlib's time_t is 64 bits. */
struct lnx_timeval {
    long sec, usec;
};
struct lnx_timespec {
    long sec, nsec;
};

/* Linux ARM's open flags (they differ from newlib's). */
#define LNX_O_WRONLY 01
#define LNX_O_RDWR 02
#define LNX_O_CREAT 0100
#define LNX_O_EXCL 0200
#define LNX_O_NOCTTY 0400
#define LNX_O_TRUNC 01000
#define LNX_O_APPEND 02000
#define LNX_O_NONBLOCK 04000
#define LNX_O_SYNC 010000
#define LNX_O_DIRECTORY 040000
#define LNX_O_NOFOLLOW 0100000

/* newlib's open and status flags as Linux's, and back. */
int lnx_open_flags(int newlib_flags);
int newlib_open_flags(int linux_flags);

#endif

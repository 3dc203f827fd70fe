/* signals.c: POSIX signals on Linux 2.4's real-time signal calls (newlib only emulates them in the process). */
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <unistd.h>

#include "linux.h"

/* Linux's flags for sa_flags (newlib names only SA_NOCLDSTOP). */
#define LNX_SA_NOCLDSTOP 0x00000001u
#define LNX_SA_RESTORER 0x04000000u
#define LNX_SA_RESTART 0x10000000u

/* The kernel's struct sigaction for rt_sigaction, and its 64-bit signal set. */
struct lnx_sigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)(void);
    uint32_t mask[2];
};

/* Where a handler returns to: back into the kernel, which restores what it
 * saved. Our own rather than the kernel's trampoline on the stack. ARM's
 * kernel lays out the plain signal frame for every handler without
 * SA_SIGINFO (which is never set here), whichever call installed it, so the
 * way back is sigreturn, not rt_sigreturn. */
void gp2x_sigreturn(void);
__asm__(".text\n.align 2\n.global gp2x_sigreturn\n.type gp2x_sigreturn, %function\n"
        "gp2x_sigreturn:\n\tswi 0x900077\n"); // 0x900000 + sigreturn (119)

int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
    struct lnx_sigaction k, o;
    struct lnx_sigaction* kp = NULL;
    if (act) {
        if (act->sa_flags & SA_SIGINFO) { // no three-argument handler in newlib's struct
            errno = EINVAL;
            return -1;
        }
        k.handler = act->sa_handler;
        // Interrupted reads and sleeps start again, as glibc's signal() has it.
        k.flags = LNX_SA_RESTORER | LNX_SA_RESTART | ((act->sa_flags & SA_NOCLDSTOP) ? LNX_SA_NOCLDSTOP : 0);
        k.restorer = gp2x_sigreturn;
        k.mask[0] = (uint32_t)act->sa_mask;
        k.mask[1] = 0;
        kp = &k;
    }
    long r = lnx_call4(LNX_rt_sigaction, sig, kp, old ? &o : NULL, 8);
    if (lnx_failed(r)) return (int)lnx_result(r);
    if (old) {
        old->sa_handler = o.handler;
        old->sa_mask = o.mask[0];
        old->sa_flags = (o.flags & LNX_SA_NOCLDSTOP) ? SA_NOCLDSTOP : 0;
    }
    return 0;
}

_sig_func_ptr signal(int sig, _sig_func_ptr handler) {
    struct sigaction act, old = {0};
    act.sa_handler = handler;
    act.sa_mask = 0;
    act.sa_flags = 0;
    if (sigaction(sig, &act, &old) != 0) return SIG_ERR;
    return old.sa_handler;
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
    // newlib: SIG_SETMASK 0, SIG_BLOCK 1, SIG_UNBLOCK 2; Linux: SIG_BLOCK 0, SIG_UNBLOCK 1, SIG_SETMASK 2.
    static const int kHow[3] = {2, 0, 1};
    if (how < 0 || how > 2) {
        errno = EINVAL;
        return -1;
    }
    uint32_t k[2] = {set ? (uint32_t)*set : 0, 0}, o[2] = {0, 0};
    long r = lnx_call4(LNX_rt_sigprocmask, kHow[how], set ? k : NULL, old ? o : NULL, 8);
    if (lnx_failed(r)) return (int)lnx_result(r);
    if (old) *old = o[0];
    return 0;
}

int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) {
    return sigprocmask(how, set, old) == 0 ? 0 : errno; // one thread: the process's mask
}

int kill(pid_t pid, int sig) { return (int)lnx_result(lnx_call2(LNX_kill, pid, sig)); }
int raise(int sig) { return kill((pid_t)lnx_call0(LNX_getpid), sig); }

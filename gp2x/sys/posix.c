/* posix.c: the POSIX calls the demo, SDL and the tests use that newlib leaves to the system, on Linux 2.4. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "layer.h"
#include "linux.h"

extern char** environ;

int chdir(const char* path) { return (int)lnx_result(lnx_call1(LNX_chdir, path)); }
int rmdir(const char* path) { return (int)lnx_result(lnx_call1(LNX_rmdir, path)); }
int dup(int fd) { return (int)lnx_result(lnx_call1(LNX_dup, fd)); }
int dup2(int fd, int to) { return (int)lnx_result(lnx_call2(LNX_dup2, fd, to)); }
mode_t umask(mode_t mask) { return (mode_t)lnx_call1(LNX_umask, mask); }

char* getcwd(char* buf, size_t size) {
    if (!buf || size == 0) { // the GNU extension that allocates is not offered
        errno = EINVAL;
        return NULL;
    }
    long r = lnx_call2(LNX_getcwd, buf, size);
    return lnx_failed(r) ? (lnx_result(r), (char*)NULL) : buf;
}

ssize_t readlink(const char* path, char* buf, size_t size) {
    return lnx_result(lnx_call3(LNX_readlink, path, buf, size));
}

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return (int)lnx_result(lnx_call3(LNX_ioctl, fd, request, arg));
}

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    if (offset & 4095) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    /* newlib's off_t is 32 bits and signed: /dev/mem's registers at 0xC0000000
     * are a "negative" offset that the kernel means unsigned, in pages. */
    long r = lnx_call6(LNX_mmap2, addr, length, prot, flags, fd, (long)((unsigned long)offset >> 12));
    if (lnx_failed(r)) {
        lnx_result(r);
        return MAP_FAILED;
    }
    return (void*)r;
}

int munmap(void* addr, size_t length) { return (int)lnx_result(lnx_call2(LNX_munmap, addr, length)); }
int mprotect(void* addr, size_t length, int prot) {
    return (int)lnx_result(lnx_call3(LNX_mprotect, addr, length, prot));
}

int getpagesize(void) { return 4096; }

int nanosleep(const struct timespec* want, struct timespec* left) {
    if (want->tv_sec < 0 || want->tv_nsec < 0 || want->tv_nsec >= 1000000000L) {
        errno = EINVAL;
        return -1;
    }
    struct lnx_timespec k = {want->tv_sec > 0x7fffffff ? 0x7fffffff : (long)want->tv_sec, want->tv_nsec};
    struct lnx_timespec rest = {0, 0};
    long r = lnx_call2(LNX_nanosleep, &k, &rest);
    if (left) {
        left->tv_sec = rest.sec;
        left->tv_nsec = rest.nsec;
    }
    return (int)lnx_result(r);
}

int usleep(useconds_t us) {
    struct timespec t = {us / 1000000, (long)(us % 1000000) * 1000};
    return nanosleep(&t, NULL);
}

unsigned sleep(unsigned seconds) {
    struct timespec t = {seconds, 0}, left = {0, 0};
    return nanosleep(&t, &left) == 0 ? 0 : (unsigned)left.tv_sec;
}

int getrusage(int who, struct rusage* usage) {
    long k[18]; // Linux's struct rusage: two timevals, then fourteen longs
    long r = lnx_call2(LNX_getrusage, who, k);
    if (lnx_failed(r)) return (int)lnx_result(r);
    memset(usage, 0, sizeof *usage);
    usage->ru_utime.tv_sec = k[0];
    usage->ru_utime.tv_usec = k[1];
    usage->ru_stime.tv_sec = k[2];
    usage->ru_stime.tv_usec = k[3];
    usage->ru_maxrss = k[4];
    usage->ru_minflt = k[8];
    usage->ru_majflt = k[9];
    return 0;
}

/* A timer of ours is the only thing that could outlive the process into the menu. */
static int timerArmed; // global: set by setitimer, cleared before an exec

int setitimer(int which, const struct itimerval* value, struct itimerval* old) {
    struct lnx_timeval k[2] = {{(long)value->it_interval.tv_sec, value->it_interval.tv_usec},
                               {(long)value->it_value.tv_sec, value->it_value.tv_usec}},
                       o[2];
    long r = lnx_call3(LNX_setitimer, which, k, o);
    if (lnx_failed(r)) return (int)lnx_result(r);
    if (which == ITIMER_REAL) timerArmed = value->it_value.tv_sec != 0 || value->it_value.tv_usec != 0;
    if (old) {
        old->it_interval.tv_sec = o[0].sec;
        old->it_interval.tv_usec = o[0].usec;
        old->it_value.tv_sec = o[1].sec;
        old->it_value.tv_usec = o[1].usec;
    }
    return 0;
}

void sync(void) { lnx_call0(LNX_sync); }

/* Gives the processor to any other runnable task and comes straight back when
 * there is none: a wait shorter than the kernel's 10 ms tick without sleeping one. */
int sched_yield(void) { return (int)lnx_result(lnx_call0(LNX_sched_yield)); }

static void (*atExec)(void); // global: one driver's "put the hardware back" before the menu runs

void gp2x_at_exec(void (*fn)(void)) { atExec = fn; }

void gp2x_before_exec(void) {
    if (atExec) atExec();
    if (timerArmed) {
        struct itimerval off;
        memset(&off, 0, sizeof off);
        setitimer(ITIMER_REAL, &off, NULL); // Linux keeps an interval timer across exec
    }
    /* The menu syncs before it starts a program, and the SD card may be pulled
     * as soon as it is back: what we wrote goes to the card first. */
    sync();
}

int execv(const char* path, char* const argv[]) { return execve(path, argv, environ); }

int execl(const char* path, const char* arg0, ...) {
    const char* argv[16]; // the demo hands over with one argument; a few more fit
    int n = 0;
    argv[n++] = arg0;
    va_list ap;
    va_start(ap, arg0);
    while (argv[n - 1] && n < 16) argv[n++] = va_arg(ap, const char*);
    va_end(ap);
    if (argv[n - 1]) {
        errno = E2BIG;
        return -1;
    }
    return execve(path, (char* const*)argv, environ);
}

int getentropy(void* buf, size_t length) {
    if (length > 256) {
        errno = EIO;
        return -1;
    }
    int fd = _open("/dev/urandom", O_RDONLY, 0);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got < length) {
        int n = _read(fd, (char*)buf + got, length - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    _close(fd);
    if (got < length) {
        errno = EIO;
        return -1;
    }
    return 0;
}

void* dlopen(const char* file, int mode) {
    (void)file;
    (void)mode;
    return NULL;
}
void* dlsym(void* handle, const char* name) {
    (void)handle;
    (void)name;
    return NULL;
}
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
char* dlerror(void) { return (char*)"no dynamic loading: the program is linked statically"; }

unsigned alarm(unsigned seconds) {
    struct itimerval t, old;
    memset(&t, 0, sizeof t);
    memset(&old, 0, sizeof old);
    t.it_value.tv_sec = seconds;
    if (setitimer(ITIMER_REAL, &t, &old) != 0) return 0;
    return (unsigned)old.it_value.tv_sec + (old.it_value.tv_usec > 0);
}

int fchmod(int fd, mode_t mode) { return (int)lnx_result(lnx_call2(LNX_fchmod, fd, mode)); }
int truncate(const char* path, off_t length) { return (int)lnx_result(lnx_call2(LNX_truncate, path, (long)length)); }
int symlink(const char* target, const char* path) { return (int)lnx_result(lnx_call2(LNX_symlink, target, path)); }
int mkfifo(const char* path, mode_t mode) {
    return (int)lnx_result(lnx_call3(LNX_mknod, path, S_IFIFO | (mode & 07777), 0));
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    (void)dirfd;
    (void)path;
    (void)mode;
    (void)flags;
    errno = ENOSYS; // the *at calls came after Linux 2.4; std::filesystem then says so
    return -1;
}

long pathconf(const char* path, int name) {
    (void)path;
    switch (name) {
    case _PC_NAME_MAX: return 255;
    case _PC_PATH_MAX: return 4096;
    default: errno = EINVAL; return -1;
    }
}

/* Fills the template's trailing XXXXXX and makes what `make` makes, retrying
 * on a name already taken. newlib's own makes no folders here. */
static int fillTemplate(char* pattern, int (*make)(const char*)) {
    static unsigned long counter; // global: successive names differ within one process
    const size_t n = strlen(pattern);
    if (n < 6 || strcmp(pattern + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    struct lnx_timeval now;
    lnx_call2(LNX_gettimeofday, &now, 0);
    unsigned long seed = (unsigned long)now.usec * 2654435761u ^ (unsigned long)lnx_call0(LNX_getpid) << 16;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long v = seed + ++counter * 0x9E3779B9u;
        for (size_t i = n - 6; i < n; ++i) {
            pattern[i] = kChars[v % 36];
            v = v / 36 + (v << 7);
        }
        const int r = make(pattern);
        if (r >= 0 || errno != EEXIST) return r;
    }
    errno = EEXIST;
    return -1;
}

static int makeFolder(const char* path) { return mkdir(path, 0700); }
static int makeFile(const char* path) { return _open(path, O_RDWR | O_CREAT | O_EXCL, 0600); }

char* mkdtemp(char* pattern) { return fillTemplate(pattern, makeFolder) == 0 ? pattern : NULL; }
int mkstemp(char* pattern) { return fillTemplate(pattern, makeFile); }

/* POSIX's remove(): a file, or else an empty folder (newlib's unlinks only). */
int remove(const char* path) {
    long r = lnx_call1(LNX_unlink, path);
    if (r == -21 /* EISDIR */ || r == -1 /* EPERM, what some file systems say of a folder */)
        r = lnx_call1(LNX_rmdir, path);
    return (int)lnx_result(r);
}

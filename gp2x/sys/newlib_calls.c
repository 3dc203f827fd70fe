/* newlib_calls.c: the system calls newlib is built to expect (_open, _read, _sbrk, ...), made on Linux 2.4. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include "linux.h"
#include "layer.h"

int _open(const char* path, int flags, int mode) {
    long fd = lnx_call3(LNX_open, path, lnx_open_flags(flags), mode);
    if (!lnx_failed(fd) && (flags & O_CLOEXEC)) lnx_call3(LNX_fcntl, fd, F_SETFD, FD_CLOEXEC);
    return (int)lnx_result(fd);
}

int _close(int fd) { return (int)lnx_result(lnx_call1(LNX_close, fd)); }
int _read(int fd, void* buf, size_t n) { return (int)lnx_result(lnx_call3(LNX_read, fd, buf, n)); }
int _write(int fd, const void* buf, size_t n) { return (int)lnx_result(lnx_call3(LNX_write, fd, buf, n)); }
off_t _lseek(int fd, off_t offset, int whence) {
    if (offset != (long)offset) { // the plain call takes 32 bits; nothing here is 2 GB
        errno = EOVERFLOW;
        return -1;
    }
    return lnx_result(lnx_call3(LNX_lseek, fd, (long)offset, whence));
}

/* Linux's struct stat on ARM (the call newer than 2.0's, "newstat"). */
struct lnx_stat {
    uint32_t dev, ino;
    uint16_t mode, nlink, uid, gid;
    uint32_t rdev, size, blksize, blocks;
    uint32_t atime, atime_ns, mtime, mtime_ns, ctime, ctime_ns;
    uint32_t unused[2];
};

static int to_newlib_stat(long r, const struct lnx_stat* in, struct stat* out) {
    if (lnx_failed(r)) return (int)lnx_result(r);
    memset(out, 0, sizeof *out);
    out->st_dev = in->dev;
    out->st_ino = in->ino;
    out->st_mode = in->mode; // the file type and permission bits are the same octal values
    out->st_nlink = in->nlink;
    out->st_uid = in->uid;
    out->st_gid = in->gid;
    out->st_rdev = in->rdev;
    out->st_size = in->size;
    out->st_blksize = in->blksize;
    out->st_blocks = in->blocks;
    out->st_atim.tv_sec = in->atime;
    out->st_atim.tv_nsec = in->atime_ns;
    out->st_mtim.tv_sec = in->mtime;
    out->st_mtim.tv_nsec = in->mtime_ns;
    out->st_ctim.tv_sec = in->ctime;
    out->st_ctim.tv_nsec = in->ctime_ns;
    return 0;
}

int _fstat(int fd, struct stat* st) {
    struct lnx_stat k;
    return to_newlib_stat(lnx_call2(LNX_fstat, fd, &k), &k, st);
}

int _stat(const char* path, struct stat* st) {
    struct lnx_stat k;
    return to_newlib_stat(lnx_call2(LNX_stat, path, &k), &k, st);
}

int lstat(const char* path, struct stat* st) {
    struct lnx_stat k;
    return to_newlib_stat(lnx_call2(LNX_lstat, path, &k), &k, st);
}

int _isatty(int fd) {
    uint8_t termios[64]; // Linux's struct termios; only the answer matters
    long r = lnx_call3(LNX_ioctl, fd, 0x5401 /* TCGETS */, termios);
    if (lnx_failed(r)) {
        errno = ENOTTY;
        return 0;
    }
    return 1;
}

void* _sbrk(ptrdiff_t increment) {
    static uintptr_t end; // global: the program break, read once from the kernel
    if (!end) end = (uintptr_t)lnx_call1(LNX_brk, 0);
    const uintptr_t old = end;
    if (increment == 0) return (void*)old;
    const uintptr_t want = old + (uintptr_t)increment;
    const uintptr_t got = (uintptr_t)lnx_call1(LNX_brk, want); // the old break when refused
    if (got != want) {
        errno = ENOMEM;
        return (void*)-1;
    }
    end = got;
    return (void*)old;
}

void _exit(int status) {
    for (;;) lnx_call1(LNX_exit, status); // not exit_group: Linux 2.4 has one thread per process anyway
}

int _kill(int pid, int sig) { return (int)lnx_result(lnx_call2(LNX_kill, pid, sig)); }
int _getpid(void) { return (int)lnx_call0(LNX_getpid); }

int _gettimeofday(struct timeval* tv, void* tz) {
    struct lnx_timeval k;
    long r = lnx_call2(LNX_gettimeofday, &k, 0);
    (void)tz; // obsolete: Linux never filled it usefully
    if (lnx_failed(r)) return (int)lnx_result(r);
    if (tv) {
        tv->tv_sec = (unsigned long)k.sec; // 32 bits that run to 2106, unsigned
        tv->tv_usec = k.usec;
    }
    return 0;
}

clock_t _times(struct tms* t) {
    long k[4];
    long r = lnx_call1(LNX_times, k);
    if (t) {
        t->tms_utime = k[0];
        t->tms_stime = k[1];
        t->tms_cutime = k[2];
        t->tms_cstime = k[3];
    }
    return lnx_failed(r) ? (clock_t)lnx_result(r) : (clock_t)r;
}

int _unlink(const char* path) { return (int)lnx_result(lnx_call1(LNX_unlink, path)); }
int _link(const char* from, const char* to) {
    (void)from;
    (void)to;
    errno = EMLINK; // nothing here makes hard links
    return -1;
}
int _rename(const char* from, const char* to) { return (int)lnx_result(lnx_call2(LNX_rename, from, to)); }
int _mkdir(const char* path, int mode) { return (int)lnx_result(lnx_call2(LNX_mkdir, path, mode)); }
int mkdir(const char* path, mode_t mode) { return _mkdir(path, (int)mode); }

int _fork(void) {
    errno = ENOSYS; // one process: the handheld's programs never fork
    return -1;
}
int _wait(int* status) {
    (void)status;
    errno = ECHILD;
    return -1;
}

int _fcntl(int fd, int cmd, int arg) {
    if (cmd == F_SETFL) arg = lnx_open_flags(arg);
    long r = lnx_call3(LNX_fcntl, fd, cmd, arg);
    if (!lnx_failed(r) && cmd == F_GETFL) r = newlib_open_flags((int)r);
    return (int)lnx_result(r);
}

int _execve(const char* path, char* const argv[], char* const envp[]) {
    gp2x_before_exec();
    return (int)lnx_result(lnx_call3(LNX_execve, path, argv, envp));
}

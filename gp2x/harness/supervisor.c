/* supervisor.c: runs qemu-arm as the emulated GP2X and, through seccomp user notification, answers its devices, opens, chdir and execve from outside. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <limits.h>
#include <linux/audit.h>
#include <linux/fb.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "clock.h"
#include "../../tools/armcycles/timed_clock.h"
#include "display.h"
#include "fb.h"
#include "mixer.h"
#include "oss.h"
#include "pad.h"
#include "paths.h"

#define DSP_POLL_NS 5000000LL
#define TICK_NS 10000000LL /* the handheld's kernel: HZ=100 */
#define TIMED_POLL_NS 50000LL /* host time between looks at a timed run's devices */
#define MAX_SLEEPERS 64
#define DEFAULT_REFRESH_HZ 80

struct device {
    const char *name;
    int present;
    int fd;
    dev_t dev;
    ino_t ino;
};

/* A sleep held back by the supervisor until the kernel's tick rounding is made up. */
struct sleeper {
    uint64_t id;
    int64_t release_ns;
};

static struct {
    char root[PATH_MAX];
    size_t root_len;
    char out[PATH_MAX];
    size_t out_len;
    int out_dir;
    int notify_fd;
    pid_t child;
    int started;
    int64_t t0;

    struct device fb, dsp, mixer, gpio, mem;
    unsigned char *fb_mem;
    struct fb_model fbs;
    struct display display;
    int refresh_hz;
    int precise_sleeps;

    struct dsp dsp_model;
    struct mixer mixer_model;
    int mixer_txt;
    int oops;

    struct sleeper sleepers[MAX_SLEEPERS];
    int sleeper_count;

    struct pad_schedule pad;
    size_t pad_next;
    uint32_t buttons;

    int cwd_detached; /* an absolute chdir moved the emulated directory away from qemu's own */
    char emu_cwd[PATH_MAX];
    int handed_over;
    int timed_out;
    int child_nice; /* the priority the supervisor was started with, for qemu */
    int64_t timeout_ns;
    int64_t deadline;
} S;

static struct seccomp_notif *req;
static struct seccomp_notif_resp *resp;
static struct seccomp_notif_sizes sizes;

static int64_t now_ns(void) { return harness_now_ns(); }

static void kill_run(void) {
    if (S.child > 0) {
        kill(-S.child, SIGKILL);
        kill(S.child, SIGKILL);
    }
}

static void fail(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("gp2x_supervisor: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    kill_run();
    exit(1);
}

static int out_open(const char *name) {
    int fd = openat(S.out_dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write %s in the output folder: %s", name, strerror(errno));
    return fd;
}

static void write_all(int fd, const void *data, size_t n, const char *what) {
    const char *p = data;
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail("writing %s: %s", what, strerror(errno));
        p += w;
        n -= (size_t)w;
    }
}

static void out_text(const char *name, const char *text) {
    int fd = out_open(name);
    write_all(fd, text, strlen(text), name);
    close(fd);
}

/* ---- the target's memory and the notification answers ---- */

static int peek(pid_t pid, uint64_t addr, void *buf, size_t n) {
    struct iovec local = {buf, n}, remote = {(void *)(uintptr_t)addr, n};
    return process_vm_readv(pid, &local, 1, &remote, 1, 0) == (ssize_t)n ? 0 : -1;
}

static int poke(pid_t pid, uint64_t addr, const void *buf, size_t n) {
    struct iovec local = {(void *)buf, n}, remote = {(void *)(uintptr_t)addr, n};
    return process_vm_writev(pid, &local, 1, &remote, 1, 0) == (ssize_t)n ? 0 : -1;
}

/* Reads page by page, since a string may end just before an unmapped page. */
static int peek_string(pid_t pid, uint64_t addr, char *buf, size_t cap) {
    size_t got = 0;
    while (got < cap) {
        size_t to_page_end = 4096 - ((addr + got) & 4095);
        size_t n = cap - got < to_page_end ? cap - got : to_page_end;
        if (peek(pid, addr + got, buf + got, n) != 0) return -1;
        void *nul = memchr(buf + got, '\0', n);
        if (nul) return 0;
        got += n;
    }
    return -1;
}

/* After reading the target's memory: the call is still the one we read for. */
static int still_valid(uint64_t id) { return ioctl(S.notify_fd, SECCOMP_IOCTL_NOTIF_ID_VALID, &id) == 0; }

/* Returns 0 when the answer reached the call; -1 when the call had already
 * gone (a signal interrupted it, or the task died), so nothing it did counts. */
static int respond(uint64_t id, int64_t val, int error, uint32_t flags) {
    memset(resp, 0, sizes.seccomp_notif_resp);
    resp->id = id;
    resp->val = val;
    resp->error = error;
    resp->flags = flags;
    if (ioctl(S.notify_fd, SECCOMP_IOCTL_NOTIF_SEND, resp) == 0) return 0;
    if (errno == ENOENT) return -1;
    fail("answering a system call: %s", strerror(errno));
    return -1;
}

static int let_through(uint64_t id) { return respond(id, 0, 0, SECCOMP_USER_NOTIF_FLAG_CONTINUE); }
static int succeed(uint64_t id, int64_t val) { return respond(id, val, 0, 0); }
static int refuse(uint64_t id, int err) { return respond(id, 0, -err, 0); }

/* ---- devices ---- */

static void device_open(struct device *d, const char *name, int flags) {
    char path[PATH_MAX];
    d->name = name;
    if (snprintf(path, sizeof path, "%s/dev/%s", S.root, name) >= (int)sizeof path) fail("fake root path too long");
    d->fd = open(path, flags | O_CLOEXEC);
    if (d->fd < 0) {
        if (errno != ENOENT) fail("cannot open %s: %s", path, strerror(errno));
        return;
    }
    struct stat st;
    if (fstat(d->fd, &st) != 0) fail("cannot stat %s: %s", path, strerror(errno));
    d->present = 1;
    d->dev = st.st_dev;
    d->ino = st.st_ino;
}

static struct device *device_at(const struct stat *st) {
    struct device *all[] = {&S.fb, &S.dsp, &S.mixer, &S.gpio, &S.mem};
    for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i)
        if (all[i]->present && all[i]->dev == st->st_dev && all[i]->ino == st->st_ino) return all[i];
    return NULL;
}

static struct device *device_of_fd(pid_t pid, int fd) {
    char link[64];
    struct stat st;
    snprintf(link, sizeof link, "/proc/%d/fd/%d", (int)pid, fd);
    return stat(link, &st) == 0 ? device_at(&st) : NULL;
}

static uint64_t dsp_size(void) {
    struct stat st;
    if (!S.dsp.present || fstat(S.dsp.fd, &st) != 0) return 0;
    return (uint64_t)st.st_size;
}

static void fb_ioctl(uint64_t id, pid_t pid, unsigned cmd, uint64_t arg) {
    struct fb_var_screeninfo var;
    switch (cmd) {
    case FBIOGET_VSCREENINFO:
        fb_model_var(&S.fbs, S.refresh_hz, &var);
        if (poke(pid, arg, &var, sizeof var) != 0) {
            refuse(id, EFAULT);
            return;
        }
        succeed(id, 0);
        return;
    case FBIOGET_FSCREENINFO: {
        struct fb_fix_screeninfo fix;
        fb_model_fix(&S.fbs, &fix);
        if (poke(pid, arg, &fix, sizeof fix) != 0) {
            refuse(id, EFAULT);
            return;
        }
        succeed(id, 0);
        return;
    }
    case FBIOPUT_VSCREENINFO:
    case FBIOPAN_DISPLAY: {
        if (peek(pid, arg, &var, sizeof var) != 0) {
            refuse(id, EFAULT);
            return;
        }
        if (!still_valid(id)) return;
        struct fb_model next;
        int flip, err;
        if (cmd == FBIOPAN_DISPLAY) {
            err = fb_model_pan(&S.fbs, var.xoffset, var.yoffset, &next);
            flip = 1;
        } else {
            err = fb_model_put(&S.fbs, &var, &next);
            flip = !err && next.yoffset != S.fbs.yoffset;
            if (!err && (var.activate & FB_ACTIVATE_MASK) == FB_ACTIVATE_TEST) {
                flip = 0;
                fb_model_var(&next, S.refresh_hz, &var);
                next = S.fbs;
            } else if (!err) {
                fb_model_var(&next, S.refresh_hz, &var);
            }
            /* What the driver settled on goes back, as the kernel does; qemu
             * may not copy it on to the program. */
            if (!err && poke(pid, arg, &var, sizeof var) != 0) {
                refuse(id, EFAULT);
                return;
            }
        }
        if (err) {
            refuse(id, err);
            return;
        }
        int64_t when = now_ns();
        if (succeed(id, 0) != 0) return;
        S.fbs = next;
        /* With one page, a pan to its start after a copy is where a picture
         * is complete; it was copied into the page being shown, so late. */
        if (flip) display_fb_flip(&S.display, when, next.yoffset, S.fbs.pages > 1 ? "vblank" : "late");
        return;
    }
    case FBIO_WAITFORVSYNC:
        succeed(id, 0);
        return;
    default:
        let_through(id);
        return;
    }
}

/* OSS calls carry their argument's size and direction in the number. */
static void oss_ioctl(uint64_t id, pid_t pid, unsigned cmd, uint64_t arg) {
    unsigned dir = _IOC_DIR(cmd), size = _IOC_SIZE(cmd), type = _IOC_TYPE(cmd);
    int io[4] = {0, 0, 0, 0};
    if (size > sizeof io || (type != 'P' && type != 'M')) {
        let_through(id);
        return;
    }
    if ((dir & _IOC_WRITE) && size > 0) {
        if (peek(pid, arg, io, size) != 0) {
            refuse(id, EFAULT);
            return;
        }
        if (!still_valid(id)) return;
    }
    int64_t now = now_ns();
    /* The level in force until now counts for the sound played until now. */
    if (type == 'M' && S.dsp.present && S.dsp_model.opened) dsp_observe(&S.dsp_model, now, dsp_size());
    struct dsp next_dsp = S.dsp_model;
    struct mixer next_mixer = S.mixer_model;
    int answered = type == 'P' ? dsp_ioctl(&next_dsp, cmd, io, now, dsp_size()) : mixer_ioctl(&next_mixer, cmd, io);
    if (answered != 0) {
        let_through(id);
        return;
    }
    if (next_dsp.oops) {
        /* The real kernel dies in this call: the program goes no further. */
        char text[256];
        snprintf(text, sizeof text,
                 "ioctl SNDCTL_DSP_GETOSPACE (0x%08x) on /dev/dsp with %llu of the first fragment's %d bytes queued: "
                 "the driver reads the DMA's current buffer before there is one\n",
                 (unsigned)next_dsp.oops, (unsigned long long)(next_dsp.written - next_dsp.base), next_dsp.frag_bytes);
        out_text("oops.txt", text);
        S.oops = 1;
        kill_run();
        return;
    }
    if ((dir & _IOC_READ) && size > 0 && poke(pid, arg, io, size) != 0) {
        refuse(id, EFAULT);
        return;
    }
    if (succeed(id, 0) != 0) return;
    S.dsp_model = next_dsp;
    S.mixer_model = next_mixer;
    if (type == 'M' && next_mixer.written >= 0) {
        mixer_log_write(&S.mixer_model, S.mixer_txt, (now - (S.started ? S.t0 : now)) / 1000000);
        S.dsp_model.pcm_level = mixer_pcm(&S.mixer_model);
    }
}

/* ---- sleeps as a HZ=100 kernel times them ---- */

/* Linux 2.4 turns a timeout into whole jiffies and adds one (the current
 * tick has partly gone), and the sleeper wakes at a tick: a sleep of t ends
 * at the (ceil(t / 10 ms) + 1)th tick from now. The call is held back by the
 * difference and then goes through, so qemu sleeps the rest itself. */
static int64_t tick_delay(int64_t now, int64_t want_ns) {
    if (want_ns <= 0) return 0; /* a zero timeout returns at once */
    int64_t ticks = (want_ns + TICK_NS - 1) / TICK_NS + 1;
    int64_t end = (now / TICK_NS + ticks) * TICK_NS;
    int64_t extra = end - now - want_ns;
    return extra > 0 ? extra : 0;
}

static void hold_sleep(uint64_t id, int64_t want_ns, int64_t extra) {
    if (harness_clock_is_timed()) {
        /* The handheld's clock moves on by the whole sleep, and the host does not wait for it. */
        harness_clock_slept(want_ns + (S.precise_sleeps ? 0 : extra));
        succeed(id, 0);
        return;
    }
    if (extra <= 0 || S.precise_sleeps || S.sleeper_count == MAX_SLEEPERS) {
        let_through(id);
        return;
    }
    S.sleepers[S.sleeper_count++] = (struct sleeper){id, now_ns() + extra};
}

static void release_sleepers(int64_t now) {
    for (int i = 0; i < S.sleeper_count;) {
        if (S.sleepers[i].release_ns > now) {
            ++i;
            continue;
        }
        let_through(S.sleepers[i].id); /* a sleeper a signal took away is simply gone */
        S.sleepers[i] = S.sleepers[--S.sleeper_count];
    }
}

static void on_nanosleep(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    struct timespec want;
    if (peek(pid, data->args[0], &want, sizeof want) != 0 || !still_valid(id)) {
        let_through(id);
        return;
    }
    const int64_t want_ns = (int64_t)want.tv_sec * 1000000000 + want.tv_nsec;
    hold_sleep(id, want_ns, tick_delay(now_ns(), want_ns));
}

/* select with no descriptors is a sleep (qemu turns it into pselect6); one
 * that waits on descriptors may end early, so it is left as it is. */
static void on_pselect6(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    struct timespec want;
    int waits_on_fds = data->args[0] != 0 && (data->args[1] || data->args[2] || data->args[3]);
    if (waits_on_fds || data->args[4] == 0 || peek(pid, data->args[4], &want, sizeof want) != 0 || !still_valid(id)) {
        let_through(id);
        return;
    }
    const int64_t want_ns = (int64_t)want.tv_sec * 1000000000 + want.tv_nsec;
    hold_sleep(id, want_ns, tick_delay(now_ns(), want_ns));
}

static void on_ioctl(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    int fd = (int)data->args[0];
    unsigned cmd = (unsigned)data->args[1];
    struct device *d = device_of_fd(pid, fd);
    if (!still_valid(id)) return;
    if (d == &S.fb)
        fb_ioctl(id, pid, cmd, data->args[2]);
    else if (d == &S.dsp || d == &S.mixer)
        oss_ioctl(id, pid, cmd, data->args[2]);
    else
        let_through(id);
}

/* ---- paths: the fake root as the program's whole world ---- */

static int in_root(const char *host) { return path_under(host, S.root, S.root_len); }

static void emulated_path(const char *given, const char *cwd, char *out, size_t cap) {
    path_emulated(S.root, given, cwd, out, cap);
}

static int host_path(const char *emulated, char *out, size_t cap) { return path_host(S.root, emulated, out, cap); }

static void normalize(const char *in, char *out, size_t cap) { path_normalize(in, out, cap); }

static void current_dir(pid_t pid, char *out, size_t cap) {
    if (S.cwd_detached) {
        snprintf(out, cap, "%s", S.emu_cwd);
        return;
    }
    char link[64], real[PATH_MAX];
    snprintf(link, sizeof link, "/proc/%d/cwd", (int)pid);
    ssize_t n = readlink(link, real, sizeof real - 1);
    if (n < 0) {
        snprintf(out, cap, "?");
        return;
    }
    real[n] = '\0';
    if (in_root(real))
        snprintf(out, cap, "%s", real[S.root_len] ? real + S.root_len : "/");
    else if (snprintf(out, cap, "(host) %s", real) >= (int)cap)
        snprintf(out, cap, "?");
}

static void on_chdir(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    char path[PATH_MAX], base[PATH_MAX], emulated[PATH_MAX], host[PATH_MAX];
    if (peek_string(pid, data->args[0], path, sizeof path) != 0) {
        if (still_valid(id)) let_through(id);
        return;
    }
    current_dir(pid, base, sizeof base);
    if (!still_valid(id)) return;
    /* qemu's own directory moves only where it stays inside the fake root:
     * a host path into the root, or a relative step while the emulated
     * directory is still qemu's own. */
    int through = path[0] == '/' && in_root(path);
    if (!through && path[0] != '/' && !S.cwd_detached) {
        char link[64], real[PATH_MAX], joined[PATH_MAX * 2 + 2], target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/%d/cwd", (int)pid);
        ssize_t n = readlink(link, real, sizeof real - 1);
        if (n > 0) {
            real[n] = '\0';
            snprintf(joined, sizeof joined, "%s/%s", real, path);
            normalize(joined, target, sizeof target);
            through = in_root(target);
        }
    }
    if (through) {
        if (let_through(id) == 0 && path[0] == '/') S.cwd_detached = 0;
        return;
    }
    /* Otherwise the directory is emulated by name, ".." stopping at the
     * handheld's "/"; qemu's own stays where it was. */
    emulated_path(path, base, emulated, sizeof emulated);
    if (host_path(emulated, host, sizeof host) != 0) {
        refuse(id, ENAMETOOLONG);
        return;
    }
    struct stat st;
    if (stat(host, &st) != 0) {
        refuse(id, ENOENT);
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        refuse(id, ENOTDIR);
        return;
    }
    if (succeed(id, 0) != 0) return;
    S.cwd_detached = 1;
    snprintf(S.emu_cwd, sizeof S.emu_cwd, "%s", emulated);
}

static void on_execve(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    if (!S.started) {
        /* qemu itself starting: the program's clock starts here. */
        if (let_through(id) != 0) return;
        S.started = 1;
        S.t0 = now_ns();
        S.deadline = harness_host_ns() + S.timeout_ns;
        return;
    }
    static char path[PATH_MAX], args[65536];
    char cwd[PATH_MAX], emulated[PATH_MAX], host[PATH_MAX];
    if (peek_string(pid, data->args[0], path, sizeof path) != 0) {
        if (still_valid(id)) refuse(id, EFAULT);
        return;
    }
    size_t used = 0;
    args[0] = '\0';
    for (int i = 0; i < 4096; ++i) {
        uint64_t ptr;
        char arg[PATH_MAX];
        if (peek(pid, data->args[1] + 8 * (uint64_t)i, &ptr, sizeof ptr) != 0) break;
        if (ptr == 0) break;
        if (peek_string(pid, ptr, arg, sizeof arg) != 0) break;
        int n = snprintf(args + used, sizeof args - used, "%s%s", i ? " " : "", arg);
        if (n < 0 || (size_t)n >= sizeof args - used) break;
        used += (size_t)n;
    }
    current_dir(pid, cwd, sizeof cwd);
    if (!still_valid(id)) return;
    emulated_path(path, S.cwd_detached ? S.emu_cwd : cwd, emulated, sizeof emulated);
    if (host_path(emulated, host, sizeof host) != 0) {
        refuse(id, ENAMETOOLONG);
        return;
    }
    struct stat st;
    if (stat(host, &st) != 0) {
        refuse(id, ENOENT);
        return;
    }
    if (!S_ISREG(st.st_mode) || !(st.st_mode & 0111)) {
        refuse(id, EACCES);
        return;
    }
    /* The menu replaces the program: record the hand-over and end the
     * emulation before anything of the program runs on. */
    display_hand_over(&S.display, now_ns());
    kill(pid, SIGKILL);
    kill_run();
    S.handed_over = 1;
    char text[PATH_MAX * 3 + sizeof args];
    snprintf(text, sizeof text, "program %s\nargs %s\ncwd %s\n", emulated, args, cwd);
    out_text("menu.txt", text);
}

static int write_intent(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)); }

/* qemu's -L redirects a path only if it existed in the fake root the first
 * time qemu looked (and keeps that answer), so a file the program creates by
 * absolute path would land on the host, and so would every later open of it.
 * The supervisor opens such paths inside the root itself and hands the
 * descriptor over. */
static void open_in_root(uint64_t id, const char *path, int flags, mode_t mode) {
    char emulated[PATH_MAX], host[PATH_MAX], parent[PATH_MAX];
    normalize(path, emulated, sizeof emulated);
    if (host_path(emulated, host, sizeof host) != 0) {
        refuse(id, ENAMETOOLONG);
        return;
    }
    snprintf(parent, sizeof parent, "%s", host);
    char *slash = strrchr(parent, '/');
    if (slash) *slash = '\0';
    struct stat st;
    if (stat(parent, &st) != 0 || !S_ISDIR(st.st_mode) || !in_root(parent)) {
        refuse(id, ENOENT);
        return;
    }
    int fd = open(host, (flags & ~O_CLOEXEC) | O_CLOEXEC, mode & 07777);
    if (fd < 0) {
        refuse(id, errno);
        return;
    }
    struct seccomp_notif_addfd add = {.id = id, .flags = SECCOMP_ADDFD_FLAG_SEND, .srcfd = (uint32_t)fd,
                                      .newfd_flags = (uint32_t)(flags & O_CLOEXEC)};
    if (ioctl(S.notify_fd, SECCOMP_IOCTL_NOTIF_ADDFD, &add) < 0 && errno != ENOENT && errno != EINPROGRESS)
        fail("handing over %s: %s", host, strerror(errno));
    close(fd);
}

static void on_open(uint64_t id, pid_t pid, const struct seccomp_data *data) {
    int at = data->nr == __NR_openat;
    int dirfd = at ? (int)data->args[0] : AT_FDCWD;
    int flags = (int)data->args[at ? 2 : 1];
    mode_t mode = (mode_t)data->args[at ? 3 : 2];
    char path[PATH_MAX], full[PATH_MAX + 64];
    if (peek_string(pid, data->args[at ? 1 : 0], path, sizeof path) != 0) {
        if (still_valid(id)) let_through(id);
        return;
    }
    if (!still_valid(id)) return;
    /* qemu's own opens (its libraries, /proc, /sys) are reads of host paths
     * the root lacks, and its log is in OUT, so they all go through. */
    if (S.started && path[0] == '/' && !in_root(path)) {
        if (!path_host_dev_allowed(path)) {
            refuse(id, ENOENT);
            return;
        }
        if (strncmp(path, "/dev/", 5) != 0 && !path_under(path, S.out, S.out_len)) {
            char emulated[PATH_MAX], host[PATH_MAX];
            struct stat st;
            normalize(path, emulated, sizeof emulated);
            int in_fake_root = host_path(emulated, host, sizeof host) == 0 && stat(host, &st) == 0;
            if (in_fake_root || write_intent(flags)) {
                open_in_root(id, path, flags, mode);
                return;
            }
        }
    }
    if (path[0] == '/')
        snprintf(full, sizeof full, "%s", path);
    else if (dirfd == AT_FDCWD)
        snprintf(full, sizeof full, "/proc/%d/cwd/%s", (int)pid, path);
    else
        snprintf(full, sizeof full, "/proc/%d/fd/%d/%s", (int)pid, dirfd, path);
    struct stat st;
    struct device *d = stat(full, &st) == 0 ? device_at(&st) : NULL;
    int64_t when = now_ns();
    if (let_through(id) != 0) return;
    if (d == &S.dsp) dsp_open(&S.dsp_model, when, dsp_size());
}

/* ---- running qemu ---- */

static int install_filter(void) {
    enum { CMD_LOW = offsetof(struct seccomp_data, args[1]) };
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 7, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_chdir, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 4, 0),
        /* qemu's own waits use futexes and clock_nanosleep: these two are the program's. */
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_nanosleep, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pselect6, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 2, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        /* ioctl: only the frame-buffer ('F'), OSS dsp ('P') and mixer ('M') families. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, CMD_LOW),
        BPF_STMT(BPF_ALU | BPF_RSH | BPF_K, 8),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 0xff),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 'F', 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 'P', 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 'M', 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    struct sock_fprog prog = {sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    /* Killable waits keep a signal from interrupting a call we are still reading. */
    long fd = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                      SECCOMP_FILTER_FLAG_NEW_LISTENER | SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV, &prog);
    if (fd < 0 && errno == EINVAL)
        fd = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
    return (int)fd;
}

static void send_fd(int sock, int fd) {
    char byte = 0;
    struct iovec iov = {&byte, 1};
    union {
        char buf[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } u;
    struct msghdr msg = {.msg_iov = &iov, .msg_iovlen = 1, .msg_control = u.buf, .msg_controllen = sizeof u.buf};
    struct cmsghdr *c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(c), &fd, sizeof fd);
    if (sendmsg(sock, &msg, 0) != 1) _exit(126);
}

static int receive_fd(int sock) {
    char byte;
    struct iovec iov = {&byte, 1};
    union {
        char buf[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } u;
    struct msghdr msg = {.msg_iov = &iov, .msg_iovlen = 1, .msg_control = u.buf, .msg_controllen = sizeof u.buf};
    if (recvmsg(sock, &msg, MSG_CMSG_CLOEXEC) != 1) return -1;
    struct cmsghdr *c = CMSG_FIRSTHDR(&msg);
    if (!c || c->cmsg_type != SCM_RIGHTS) return -1;
    int fd;
    memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

/* The child: its own session and process group (so the whole run can be ended at once),
 * dies with the supervisor, output to the files, the filter, then qemu. */
static void run_child(int sock, int report, int out_fd, int err_fd, const char *cwd, char **argv, char **envp) {
    pid_t parent = getppid();
    /* A session of its own is also a scheduling group of its own (autogroup):
     * a program spinning for the vertical blank must not take the time the
     * supervisor needs to raise and lower VSYNC on time. */
    if (setsid() < 0) setpgid(0, 0);
    setpriority(PRIO_PROCESS, 0, S.child_nice);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(126);
    /* A crash writes no core file, neither qemu's of the program nor the host's of qemu. */
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    int in = open("/dev/null", O_RDONLY);
    int failed_step = 0;
    if (in < 0 || dup2(in, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
        failed_step = 1;
    else if (chdir(cwd) != 0)
        failed_step = 2;
    int listener = failed_step ? -1 : install_filter();
    if (!failed_step && listener < 0) failed_step = 3;
    if (failed_step) {
        int e[2] = {failed_step, errno};
        if (write(report, e, sizeof e) < 0) _exit(126);
        _exit(126);
    }
    send_fd(sock, listener);
    close(listener);
    close(sock);
    execve(argv[0], argv, envp);
    int e[2] = {4, errno};
    if (write(report, e, sizeof e) < 0) _exit(127);
    _exit(127);
}

static void write_pad(void);

static void apply_due_pad_events(int64_t now) {
    int changed = 0;
    while (S.pad_next < S.pad.count && (S.pad.events[S.pad_next].at_ns == 0 ||
                                        (S.started && now >= S.t0 + S.pad.events[S.pad_next].at_ns))) {
        const struct pad_event *e = &S.pad.events[S.pad_next++];
        if (e->down)
            S.buttons |= e->bit;
        else
            S.buttons &= ~e->bit;
        changed = 1;
    }
    if (!changed || !S.gpio.present) return;
    write_pad();
}

/* An idle F100 reads bits 19-31 set: the driver passes on lines that are no buttons. */
#define PAD_IDLE_BITS 0xfff80000u

static void write_pad(void) {
    uint32_t v = S.buttons | PAD_IDLE_BITS;
    unsigned char le[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                           (unsigned char)(v >> 24)};
    if (pwrite(S.gpio.fd, le, 4, 0) != 4) fail("writing the pad state: %s", strerror(errno));
}

static void handle_notification(void) {
    memset(req, 0, sizes.seccomp_notif);
    if (ioctl(S.notify_fd, SECCOMP_IOCTL_NOTIF_RECV, req) != 0) {
        if (errno == ENOENT || errno == EINTR) return;
        fail("receiving a system call: %s", strerror(errno));
    }
    switch (req->data.nr) {
    case __NR_ioctl:
        on_ioctl(req->id, (pid_t)req->pid, &req->data);
        break;
    case __NR_chdir:
        on_chdir(req->id, (pid_t)req->pid, &req->data);
        break;
    case __NR_execve:
        on_execve(req->id, (pid_t)req->pid, &req->data);
        break;
    case __NR_open:
    case __NR_openat:
        on_open(req->id, (pid_t)req->pid, &req->data);
        break;
    case __NR_nanosleep:
        on_nanosleep(req->id, (pid_t)req->pid, &req->data);
        break;
    case __NR_pselect6:
        on_pselect6(req->id, (pid_t)req->pid, &req->data);
        break;
    default:
        let_through(req->id);
    }
}

static void copy_device_out(const struct device *d, const char *name) {
    int fd = out_open(name);
    if (d->present) {
        static char buf[1 << 16];
        off_t off = 0;
        for (;;) {
            ssize_t n = pread(d->fd, buf, sizeof buf, off);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("reading %s: %s", d->name, strerror(errno));
            if (n == 0) break;
            write_all(fd, buf, (size_t)n, name);
            off += n;
        }
    }
    close(fd);
}

static void usage(void) {
    fputs("usage: gp2x_supervisor --check-pad FILE\n"
          "       gp2x_supervisor --root DIR --out DIR [--pad FILE] [--frames] [--timeout SECONDS]\n"
          "                       [--fb-pages 1|2] [--refresh HZ] [--mixer-pcm 0-100] [--precise-sleeps] [--timed]\n"
          "                       [--cwd HOSTDIR] [--env NAME=VALUE]... -- COMMAND [ARGS...]\n",
          stderr);
    exit(2);
}

int main(int argc, char **argv) {
    const char *root = NULL, *out = NULL, *pad = NULL, *cwd = NULL;
    int frames = 0, fb_pages = 1, pcm_at_start = 80, timed = 0;
    static char clock_env[PATH_MAX + 32];
    double timeout_s = 600;
    S.refresh_hz = DEFAULT_REFRESH_HZ;
    char **env = calloc((size_t)argc + 4, sizeof *env);
    int env_count = 0, i = 1;
    if (!env) return 1;
    env[env_count++] = "HOME=/";
    env[env_count++] = "PATH=/bin:/usr/bin";
    if (argc == 3 && strcmp(argv[1], "--check-pad") == 0) {
        struct pad_schedule s;
        if (pad_parse(argv[2], &s, stderr) != 0) return 2;
        pad_free(&s);
        return 0;
    }
    for (; i < argc; ++i) {
        const char *a = argv[i];
        if (strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        if (strcmp(a, "--frames") == 0) {
            frames = 1;
            continue;
        }
        if (strcmp(a, "--precise-sleeps") == 0) {
            S.precise_sleeps = 1;
            continue;
        }
        if (strcmp(a, "--timed") == 0) {
            timed = 1;
            continue;
        }
        if (i + 1 >= argc) usage();
        const char *v = argv[++i];
        if (strcmp(a, "--root") == 0)
            root = v;
        else if (strcmp(a, "--out") == 0)
            out = v;
        else if (strcmp(a, "--pad") == 0)
            pad = v;
        else if (strcmp(a, "--cwd") == 0)
            cwd = v;
        else if (strcmp(a, "--env") == 0)
            env[env_count++] = (char *)v;
        else if (strcmp(a, "--fb-pages") == 0 && (strcmp(v, "1") == 0 || strcmp(v, "2") == 0))
            fb_pages = v[0] - '0';
        else if (strcmp(a, "--refresh") == 0 || strcmp(a, "--mixer-pcm") == 0) {
            char *end;
            long n = strtol(v, &end, 10);
            int refresh = a[2] == 'r';
            if (*end || end == v || n < (refresh ? 1 : 0) || n > (refresh ? 1000 : 100)) usage();
            if (refresh)
                S.refresh_hz = (int)n;
            else
                pcm_at_start = (int)n;
        }
        else if (strcmp(a, "--timeout") == 0) {
            char *end;
            timeout_s = strtod(v, &end);
            if (*end || !(timeout_s > 0) || timeout_s > 1e9) usage();
        } else
            usage();
    }
    if (!root || !out || i >= argc) usage();
    char **command = argv + i;

    if (!realpath(root, S.root)) fail("fake root %s: %s", root, strerror(errno));
    S.root_len = strlen(S.root);
    if (!realpath(out, S.out)) fail("output folder %s: %s", out, strerror(errno));
    S.out_len = strlen(S.out);
    if (timed) {
        /* The clock page is shared with the cycle model in qemu, which finds it
         * through the environment; the program's own environment is qemu's
         * with that name taken out (-U) by the script. */
        int n = snprintf(clock_env, sizeof clock_env, "%s=%s/clock.page", TIMED_CLOCK_ENV, S.out);
        if (n < 0 || (size_t)n >= sizeof clock_env) fail("output folder %s: its path is too long", out);
        if (harness_clock_timed(strchr(clock_env, '=') + 1) != 0) fail("the clock page in %s: %s", out, strerror(errno));
        env[env_count++] = clock_env;
    }
    S.out_dir = open(out, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (S.out_dir < 0) fail("output folder %s: %s", out, strerror(errno));
    if (pad && pad_parse(pad, &S.pad, stderr) != 0) return 2;
    signal(SIGPIPE, SIG_IGN);
    /* The refresh and the sleeps are timed by this process's wake-ups, and
     * the handheld's processor is the program's alone: on a busy host both
     * go before ordinary jobs where they may (root), else run as they are. */
    errno = 0;
    int old_nice = getpriority(PRIO_PROCESS, 0);
    S.child_nice = old_nice;
    /* A timed run's clock is the model's, whatever the host does: it need not go first. */
    if (!timed && errno == 0 && setpriority(PRIO_PROCESS, 0, -15) == 0) S.child_nice = -10;

    device_open(&S.fb, "fb0", O_RDWR);
    device_open(&S.dsp, "dsp", O_RDONLY);
    device_open(&S.mixer, "mixer", O_RDONLY);
    device_open(&S.gpio, "GPIO", O_RDWR);
    device_open(&S.mem, "mem", O_RDWR);
    if (S.pad.count > 0 && !S.gpio.present) fail("a pad schedule needs the fake root's dev/GPIO");
    fb_model_init(&S.fbs, fb_pages);
    if (S.fb.present) {
        size_t bytes = fb_model_bytes(&S.fbs);
        if (ftruncate(S.fb.fd, (off_t)bytes) != 0) fail("sizing dev/fb0: %s", strerror(errno));
        S.fb_mem = mmap(NULL, bytes, PROT_READ, MAP_SHARED, S.fb.fd, 0);
        if (S.fb_mem == MAP_FAILED) fail("mapping dev/fb0: %s", strerror(errno));
    }
    unsigned char *ram = NULL;
    volatile uint16_t *regs = NULL;
    if (S.mem.present) {
        /* Sparse: only the pages the program touches take room. */
        if (ftruncate(S.mem.fd, (off_t)MEM_REGS_AT + MEM_REGS_BYTES) != 0) fail("sizing dev/mem: %s", strerror(errno));
        ram = mmap(NULL, MEM_RAM_BYTES, PROT_READ, MAP_SHARED, S.mem.fd, 0);
        regs = mmap(NULL, MEM_REGS_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, S.mem.fd, (off_t)MEM_REGS_AT);
        if (ram == MAP_FAILED || regs == MAP_FAILED) fail("mapping dev/mem: %s", strerror(errno));
    }
    display_init(&S.display, S.refresh_hz, now_ns(), S.fb_mem, &S.fbs, ram, regs);
    S.display.t0 = &S.t0;
    S.dsp_model.pcm_min = -1;
    dsp_init(&S.dsp_model);
    mixer_init(&S.mixer_model, pcm_at_start);
    S.dsp_model.pcm_level = mixer_pcm(&S.mixer_model);
    if (S.gpio.present) write_pad();
    apply_due_pad_events(0);

    static const char *const stale[] = {"frames.txt", "frames.raw", "screen.raw", "sound.raw", "sound.txt",
                                        "syscalls.txt", "menu.txt", "status", "stdout.txt", "stderr.txt",
                                        "mixer.txt", "oops.txt", "registers.txt"};
    for (size_t k = 0; k < sizeof stale / sizeof stale[0]; ++k) unlinkat(S.out_dir, stale[k], 0);
    S.display.frames_txt = out_open("frames.txt");
    S.display.frames_raw = frames ? out_open("frames.raw") : -1;
    S.mixer_txt = out_open("mixer.txt");
    int out_fd = out_open("stdout.txt"), err_fd = out_open("stderr.txt");

    sizes.seccomp_notif = sizeof *req;
    sizes.seccomp_notif_resp = sizeof *resp;
    if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        fail("this kernel lacks seccomp user notification: %s", strerror(errno));
    req = calloc(1, sizes.seccomp_notif);
    resp = calloc(1, sizes.seccomp_notif_resp);
    if (!req || !resp) fail("out of memory");

    int sock[2], report[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sock) != 0 || pipe2(report, O_CLOEXEC) != 0)
        fail("socketpair/pipe: %s", strerror(errno));
    S.timeout_ns = (int64_t)(timeout_s * 1e9);
    S.deadline = harness_host_ns() + S.timeout_ns;
    S.child = fork();
    if (S.child < 0) fail("fork: %s", strerror(errno));
    if (S.child == 0) {
        close(sock[0]);
        close(report[0]);
        run_child(sock[1], report[1], out_fd, err_fd, cwd ? cwd : ".", command, env);
    }
    /* No setpgid from here: the child makes its own session, which it cannot
     * once it leads a group. kill_run signals the pid as well as the group. */
    close(sock[1]);
    close(report[1]);
    close(out_fd);
    close(err_fd);
    S.notify_fd = receive_fd(sock[0]);
    close(sock[0]);
    if (S.notify_fd < 0) {
        int e[2];
        if (read(report[0], e, sizeof e) != (ssize_t)sizeof e) fail("the child did not hand over its seccomp listener");
        if (e[0] == 2) fail("cannot enter %s: %s", cwd, strerror(e[1]));
        if (e[0] == 3) fail("cannot install the seccomp filter: %s", strerror(e[1]));
        fail("cannot set up the child's standard files: %s", strerror(e[1]));
    }
    /* A timed run's clock is already the program's own running time. */
    if (!harness_clock_is_timed()) display_set_program(&S.display, S.child);
    int pidfd = (int)syscall(SYS_pidfd_open, S.child, 0);
    if (pidfd < 0) fail("pidfd_open: %s", strerror(errno));

    int notify_open = 1, report_open = 1;
    for (;;) {
        int64_t now = now_ns();
        apply_due_pad_events(now);
        release_sleepers(now);
        display_advance(&S.display, now);
        if (S.dsp.present && S.dsp_model.opened) dsp_observe(&S.dsp_model, now, dsp_size());
        if (!S.timed_out && !S.handed_over && harness_host_ns() >= S.deadline) {
            S.timed_out = 1;
            kill_run();
        }

        /* wake is on the handheld's clock, the deadline on the host's. */
        const int64_t pad_at = S.started && S.pad_next < S.pad.count ? S.t0 + S.pad.events[S.pad_next].at_ns : INT64_MAX;
        const int64_t display_at = display_next_ns(&S.display);
        const int64_t event = pad_at < display_at ? pad_at : display_at; /* what the program sees change */
        int64_t wake = event;
        if (S.dsp.present && S.dsp_model.opened && now + DSP_POLL_NS < wake) wake = now + DSP_POLL_NS;
        for (int k = 0; k < S.sleeper_count; ++k)
            if (S.sleepers[k].release_ns < wake) wake = S.sleepers[k].release_ns;
        /* The program reads VSYNC from memory: in a timed run the cycle model
         * stops it at the next edge (or pad event) until the devices are there. */
        if (harness_clock_is_timed()) harness_clock_hold(S.timed_out || S.handed_over || S.oops ? INT64_MAX : event);
        int64_t wait_ns = wake <= now ? 0 : wake == INT64_MAX ? INT64_MAX : wake - now;
        const int64_t to_deadline = S.deadline - harness_host_ns();
        if (to_deadline < wait_ns) wait_ns = to_deadline < 0 ? 0 : to_deadline;
        /* The modelled clock moves only as the program runs: look again soon,
         * which is a few microseconds of the handheld's time at the model's pace. */
        if (harness_clock_is_timed() && wait_ns > TIMED_POLL_NS) wait_ns = TIMED_POLL_NS;
        if (harness_clock_holding()) wait_ns = 0; /* it waits for us: the event is due */
        if (S.timed_out || S.handed_over || S.oops) wait_ns = 1000000000; /* only the child's end is awaited now */
        struct timespec wait = {wait_ns / 1000000000, wait_ns % 1000000000};

        struct pollfd fds[3] = {{pidfd, POLLIN, 0}, {notify_open ? S.notify_fd : -1, POLLIN, 0},
                                {report_open ? report[0] : -1, POLLIN, 0}};
        int n = ppoll(fds, 3, &wait, NULL);
        if (n < 0 && errno != EINTR) fail("poll: %s", strerror(errno));
        if (n <= 0) continue;
        if (fds[2].revents) {
            int e[2];
            ssize_t got = read(report[0], e, sizeof e);
            if (got == (ssize_t)sizeof e) fail("could not start %s: %s", command[0], strerror(e[1]));
            report_open = 0;
        }
        if (fds[1].revents & POLLIN) handle_notification();
        else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) notify_open = 0;
        if (fds[0].revents) break;
    }

    /* Anything the program left behind goes while qemu's unreaped pid still
     * holds its group; once reaped, the pid may be another process's. */
    kill(-S.child, SIGKILL);
    int status = 0;
    if (waitpid(S.child, &status, 0) < 0) fail("waitpid: %s", strerror(errno));
    S.child = 0;

    char text[64];
    if (S.oops)
        snprintf(text, sizeof text, "oops\n");
    else if (S.handed_over)
        snprintf(text, sizeof text, "exec\n");
    else if (S.timed_out)
        snprintf(text, sizeof text, "timeout\n");
    else if (WIFEXITED(status))
        snprintf(text, sizeof text, "%d\n", WEXITSTATUS(status));
    else
        snprintf(text, sizeof text, "signal %d\n", WTERMSIG(status));
    if (!S.handed_over) out_text("menu.txt", "none\n");

    if (S.fb.present) {
        int fd = out_open("screen.raw");
        write_all(fd, display_shown(&S.display), FB_PAGE_BYTES, "screen.raw");
        close(fd);
    }
    copy_device_out(&S.dsp, "sound.raw");
    if (!S.dsp.present) {
        out_text("sound.txt", "device absent\n");
    } else {
        dsp_observe(&S.dsp_model, now_ns(), dsp_size());
        if (!S.dsp_model.opened) {
            out_text("sound.txt", "device not opened\n");
        } else {
            int fd = out_open("sound.txt");
            FILE *f = fdopen(fd, "w");
            if (!f) fail("sound.txt: %s", strerror(errno));
            dsp_report(&S.dsp_model, f);
            if (fclose(f) != 0) fail("writing sound.txt: %s", strerror(errno));
        }
    }
    if (S.mem.present) {
        int fd = out_open("registers.txt");
        display_report_registers(&S.display, fd);
        close(fd);
    }
    if (!S.started) fail("qemu never started");
    out_text("status", text);
    return 0;
}

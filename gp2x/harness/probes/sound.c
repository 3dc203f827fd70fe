/* sound.c: probe that sets /dev/dsp up, queues a fragment, fills it as GETOSPACE allows, lets it run dry, and sets the mixer; "defaults" only writes, "thread" asks from a second thread, "overfill" writes twice what fits. */
#include "sys.h"

#define SNDCTL_DSP_RESET 0x5000
#define SNDCTL_DSP_SPEED 0xc0045002
#define SNDCTL_DSP_STEREO 0xc0045003
#define SNDCTL_DSP_SETFMT 0xc0045005
#define SNDCTL_DSP_CHANNELS 0xc0045006
#define SNDCTL_DSP_SETFRAGMENT 0xc004500a
#define SNDCTL_DSP_GETOSPACE 0x8010500c
#define MIXER_READ_VOLUME 0x80044d00
#define MIXER_WRITE_VOLUME 0xc0044d00

static int fd;
static long total;
static unsigned char data[262144];

static void set(const char *name, unsigned cmd, int value) {
    int v = value;
    long r = sys_ioctl(fd, cmd, &v);
    line(name, 2, (long[]){r, v});
}

static long space(const char *name) {
    int info[4] = {-1, -1, -1, -1};
    long r = sys_ioctl(fd, SNDCTL_DSP_GETOSPACE, info);
    line(name, 5, (long[]){r, info[0], info[1], info[2], info[3]});
    return info[3];
}

static void fill(long n) {
    for (long i = 0; i < n; ++i) data[i] = (unsigned char)(total + i);
    long w = sys_write(fd, data, n);
    line("write", 2, (long[]){n, w});
    if (w > 0) total += w;
}

static volatile int thread_info[5];
static unsigned thread_stack[1024];

void thread_body(void) {
    int info[4] = {-1, -1, -1, -1};
    long r = sys_ioctl(fd, SNDCTL_DSP_GETOSPACE, info);
    for (int i = 0; i < 4; ++i) thread_info[i + 1] = info[i];
    thread_info[0] = r == 0 ? 1 : (int)r;
    sys_exit(0);
}

/* An audio thread as qemu makes one: a host thread of its own, so its calls
 * reach the supervisor under another task id. */
static long start_thread(void) {
    register long r0 __asm__("r0") = 0x50f00; /* CLONE_VM|FS|FILES|SIGHAND|THREAD|SYSVSEM */
    register long r1 __asm__("r1") = (long)(thread_stack + 1024);
    __asm__ volatile("swi 0x900078\n\t" /* clone */
                     "cmp r0, #0\n\t"
                     "bne 1f\n\t"
                     "bl thread_body\n"
                     "1:"
                     : "+r"(r0)
                     : "r"(r1)
                     : "memory", "cc", "lr", "r2", "r3", "r12");
    return r0;
}

int probe_main(int argc, char **argv, char **envp) {
    (void)envp;
    fd = (int)sys_open("/dev/dsp", O_WRONLY | O_NONBLOCK);
    line("open", 1, (long[]){fd});
    if (fd < 0) return 1;
    if (argc > 1 && str_eq(argv[1], "defaults")) {
        fill(800);
        line("total", 1, (long[]){total});
        return 0;
    }
    if (argc > 1 && str_eq(argv[1], "overfill")) {
        set("fragment", SNDCTL_DSP_SETFRAGMENT, 0x0040000c);
        fill(262144);
        fill(262144);
        sleep_ms(50);
        return 0;
    }
    if (argc > 1 && str_eq(argv[1], "thread")) {
        set("fmt_s16", SNDCTL_DSP_SETFMT, 0x10);
        set("fragment", SNDCTL_DSP_SETFRAGMENT, 0x0004000c);
        fill(4096); /* GETOSPACE before a whole fragment is queued would oops the kernel */
        long t = start_thread();
        for (int i = 0; i < 200 && !thread_info[0]; ++i) sleep_ms(5);
        line("thread", 6, (long[]){t > 0 ? 0 : t, thread_info[0], thread_info[1], thread_info[2], thread_info[3],
                                   thread_info[4]});
        return 0;
    }
    set("fmt_s8", SNDCTL_DSP_SETFMT, 0x40);
    set("fmt_query", SNDCTL_DSP_SETFMT, 0);
    set("fmt_u8", SNDCTL_DSP_SETFMT, 0x08);
    set("fmt_s16", SNDCTL_DSP_SETFMT, 0x10);
    set("channels5", SNDCTL_DSP_CHANNELS, 5);
    set("channels1", SNDCTL_DSP_CHANNELS, 1);
    set("stereo1", SNDCTL_DSP_STEREO, 1);
    set("speed100000", SNDCTL_DSP_SPEED, 100000);
    set("speed22050", SNDCTL_DSP_SPEED, 22050);
    /* 64 fragments: three seconds of sound, so "just filled" holds under any load. */
    set("fragment", SNDCTL_DSP_SETFRAGMENT, 0x0040000c);
    fill(4096); /* GETOSPACE before a whole fragment is queued would oops the kernel */
    fill(space("space_empty"));
    space("space_full");
    sleep_ms(100);
    fill(space("space_later"));
    set("reset", SNDCTL_DSP_RESET, 0);
    set("fragment", SNDCTL_DSP_SETFRAGMENT, 0x0004000c);
    fill(4096);
    fill(space("space_reset"));
    sleep_ms(600);
    space("space_dry");

    int mixer = (int)sys_open("/dev/mixer", O_RDWR);
    int v = 50 | 60 << 8;
    long w = sys_ioctl(mixer, MIXER_WRITE_VOLUME, &v);
    int back = -1;
    long r = sys_ioctl(mixer, MIXER_READ_VOLUME, &back);
    line("mixer", 4, (long[]){mixer, w, r, back});
    line("total", 1, (long[]){total});
    return 0;
}

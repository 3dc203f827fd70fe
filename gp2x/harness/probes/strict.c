/* strict.c: probe of the firmware's strict ways: tick-rounded sleeps, the one-page framebuffer, /dev/mem's registers and VSYNC, the OSS driver's defaults and its early-GETOSPACE oops, and the mixer. */
#include "sys.h"

#define FBIOGET_VSCREENINFO 0x4600
#define FBIOPUT_VSCREENINFO 0x4601
#define FBIOGET_FSCREENINFO 0x4602
#define FBIOPAN_DISPLAY 0x4606
#define SNDCTL_DSP_SETFMT 0xc0045005
#define SNDCTL_DSP_GETBLKSIZE 0xc0045004
#define SNDCTL_DSP_SETFRAGMENT 0xc004500a
#define SNDCTL_DSP_GETOSPACE 0x8010500c
#define MIXER_READ_PCM 0x80044d04
#define MIXER_WRITE_PCM 0xc0044d04

#define REGS 0xC0000000ul
#define PAGES 0x03F40000ul
#define VSYNC_BIT 0x10
#define sys_select(n, r, w, e, tv) SYS(142, n, r, w, e, tv, 0)
#define sys_sched_yield() SYS(158, 0, 0, 0, 0, 0, 0)

/* Microseconds since the first call: seconds since 1970 in microseconds do not fit a 32-bit long. */
static long now_us(void) {
    static long first_sec = -1;
    long tv[2];
    sys_gettimeofday(tv);
    if (first_sec < 0) first_sec = tv[0];
    return (tv[0] - first_sec) * 1000000 + tv[1];
}

/* The shortest of five: a loaded host only ever adds to a sleep. */
static void sleeps(void) {
    long best_sleep = 1L << 30, best_select = 1L << 30, best_yield = 1L << 30;
    for (int i = 0; i < 5; ++i) {
        long ts[2] = {0, 1000000}, tv[2] = {0, 1000};
        long t = now_us();
        sys_nanosleep(ts);
        long d = now_us() - t;
        if (d < best_sleep) best_sleep = d;
        t = now_us();
        sys_select(0, 0, 0, 0, tv);
        d = now_us() - t;
        if (d < best_select) best_select = d;
        t = now_us();
        sys_sched_yield();
        d = now_us() - t;
        if (d < best_yield) best_yield = d;
    }
    line("sleep_1ms_us", 1, (long[]){best_sleep});
    line("select_1ms_us", 1, (long[]){best_select});
    line("yield_us", 1, (long[]){best_yield});
}

static void framebuffer(void) {
    int fd = (int)sys_open("/dev/fb0", O_RDWR);
    u32 var[40], fix[17], back[40];
    sys_ioctl(fd, FBIOGET_VSCREENINFO, var);
    sys_ioctl(fd, FBIOGET_FSCREENINFO, fix);
    line("fb_fix", 2, (long[]){fix[5], *(const u16 *)((const unsigned char *)fix + 38)}); /* smem_len, ypanstep */
    var[3] = 480;
    long put = sys_ioctl(fd, FBIOPUT_VSCREENINFO, var);
    sys_ioctl(fd, FBIOGET_VSCREENINFO, back);
    line("fb_put480", 2, (long[]){put, back[3]});
    var[5] = 240;
    long pan240 = sys_ioctl(fd, FBIOPAN_DISPLAY, var);
    var[5] = 0;
    long pan0 = sys_ioctl(fd, FBIOPAN_DISPLAY, var);
    line("fb_pan", 2, (long[]){pan240, pan0});
}

static volatile u16 *regs;

static int vsync(void) { return (regs[0x1182 / 2] & VSYNC_BIT) != 0; }

/* Until VSYNC is at level, at most a second. The clock is read only now and
 * then: a system call (logged by qemu) takes longer than the blank lasts. */
static int wait_level(int level) {
    long t = now_ms();
    for (unsigned n = 1; vsync() != level; ++n)
        if (n % 4096 == 0 && now_ms() - t > 1000) return 0;
    return 1;
}

static void show(u32 at) {
    regs[0x2910 / 2] = (u16)(at >> 16);
    regs[0x290E / 2] = (u16)at;
}

static void display(int leave_changed) {
    int fd = (int)sys_open("/dev/mem", O_RDWR);
    if (fd < 0) {
        line("mem_open", 1, (long[]){fd});
        return;
    }
    regs = (volatile u16 *)sys_mmap2(0, 0x10000, 3, 1, fd, REGS >> 12);
    u16 *pages = (u16 *)sys_mmap2(0, 0x60000, 3, 1, fd, PAGES >> 12);
    if ((unsigned long)regs >= 0xfffff000ul || (unsigned long)pages >= 0xfffff000ul) {
        line("mem_mmap", 2, (long[]){(long)regs, (long)pages});
        return;
    }
    u16 l = regs[0x290E / 2], h = regs[0x2910 / 2];
    line("mem_picture", 2, (long[]){h, l});
    /* Rising edges in half a second, and the times between them: on a busy
     * host the probe may miss blanks or see one late, never see more. */
    static long gaps[64];
    long t = now_ms(), edges = 0, last_at = -1, n_gaps = 0;
    int last = vsync();
    for (unsigned n = 1; n % 4096 != 0 || now_ms() - t < 500; ++n) {
        int v = vsync();
        if (v && !last) {
            long at = now_us();
            if (last_at >= 0 && n_gaps < 64) gaps[n_gaps++] = at - last_at;
            last_at = at;
            ++edges;
        }
        last = v;
    }
    line("mem_vsync_edges_500ms", 1, (long[]){edges});
    line("mem_vsync_gaps_us", (int)n_gaps, gaps);
    for (int i = 0; i < 320 * 240; ++i) pages[i] = (u16)(i * 3);
    for (int i = 0; i < 320 * 240; ++i) pages[0x18000 + i] = (u16)(i * 5);
    put("mem_page0 ");
    put_hex64(fnv1a((const unsigned char *)pages, 153600));
    put("\nmem_page1 ");
    put_hex64(fnv1a((const unsigned char *)(pages + 0x18000), 153600));
    put("\n");
    /* Inside a blank; then right after one ends, while the panel draws. */
    int ok = wait_level(0) && wait_level(1);
    show(PAGES);
    ok = ok && wait_level(0);
    show(PAGES + 0x30000);
    ok = ok && wait_level(1) && wait_level(0);
    if (!leave_changed) show((u32)h << 16 | l);
    ok = ok && wait_level(1) && wait_level(0);
    line("mem_flips", 1, (long[]){ok});
}

static void sound(int early) {
    int fd = (int)sys_open("/dev/dsp", O_WRONLY | O_NONBLOCK);
    static unsigned char data[32768];
    int v = 0x08, blk = 0, info[4] = {0, 0, 0, 0};
    sys_ioctl(fd, SNDCTL_DSP_SETFMT, &v);
    sys_ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &blk);
    line("dsp_defaults", 2, (long[]){v, blk});
    v = 0x0008000c; /* 8 of 4096, before any data: taken */
    sys_ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &v);
    sys_ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &blk);
    line("dsp_fragment_before", 1, (long[]){blk});
    sys_write(fd, data, early ? 100 : 4096);
    v = 0x0004000d;
    sys_ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &v);
    sys_ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &blk);
    line("dsp_fragment_after", 1, (long[]){blk});
    flush();
    long r = sys_ioctl(fd, SNDCTL_DSP_GETOSPACE, info);
    line("dsp_space", 4, (long[]){r, info[1], info[2], info[0]});
}

static void mixer(void) {
    int fd = (int)sys_open("/dev/mixer", O_RDWR);
    int level = -1, loud = 75 | 70 << 8;
    sys_ioctl(fd, MIXER_READ_PCM, &level);
    sys_ioctl(fd, MIXER_WRITE_PCM, &loud);
    line("mixer_pcm", 1, (long[]){level});
}

int probe_main(int argc, char **argv, char **envp) {
    (void)envp;
    const char *mode = argc > 1 ? argv[1] : "";
    if (str_eq(mode, "sleeps")) sleeps();
    if (str_eq(mode, "fb")) framebuffer();
    if (str_eq(mode, "display")) display(0);
    if (str_eq(mode, "display_left")) display(1);
    if (str_eq(mode, "sound")) sound(0);
    if (str_eq(mode, "oops")) sound(1);
    if (str_eq(mode, "mixer")) mixer();
    return 0;
}

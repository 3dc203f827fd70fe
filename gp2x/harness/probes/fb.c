/* fb.c: probe that queries /dev/fb0, draws both pages, flips them by pan and by setting the mode, and tries bad requests. */
#include "sys.h"

/* Sends a fixed series of requests to the framebuffer device and prints what each returned.
   probe_main first reads the current mode into var, which pan and put_mode copy and alter, so
   neither may run before that read. It then maps two pages, gives them different pictures and
   flips between them, and expect prints the hash of the page that should show. The order matters,
   since each mode set decides what later pans may do. */
#define FBIOGET_VSCREENINFO 0x4600
#define FBIOPUT_VSCREENINFO 0x4601
#define FBIOGET_FSCREENINFO 0x4602
#define FBIOPAN_DISPLAY 0x4606
#define PAGE (320 * 240 * 2)

static u32 var[40];
static int fd;
static unsigned char *fb;

static long call(unsigned cmd, u32 *v) { return sys_ioctl(fd, cmd, v); }

static long pan(u32 xoffset, u32 yoffset) {
    u32 v[40];
    memcpy(v, var, sizeof v);
    v[4] = xoffset;
    v[5] = yoffset;
    return call(FBIOPAN_DISPLAY, v);
}

static long put_mode(u32 yres_virtual, u32 yoffset, u32 bpp) {
    u32 v[40];
    memcpy(v, var, sizeof v);
    v[3] = yres_virtual;
    v[5] = yoffset;
    v[6] = bpp;
    return call(FBIOPUT_VSCREENINFO, v);
}

/* The frame a flip should log: the hash of the page now shown. */
static void expect(const char *what, long ret, int page) {
    put(what);
    put(" ");
    put_num(ret);
    /* A page of -1 marks a request after which no new frame is expected, so only the return value
       is printed. */
    if (page >= 0) {
        put(" frame ");
        put_hex64(fnv1a(fb + page * PAGE, PAGE));
    }
    put("\n");
}

int probe_main(int argc, char **argv, char **envp) {
    (void)argc, (void)argv, (void)envp;
    fd = (int)sys_open("/dev/fb0", O_RDWR);
    if (fd < 0) {
        line("open", 1, (long[]){fd});
        return 1;
    }
    long r = call(FBIOGET_VSCREENINFO, var);
    line("var", 15,
         (long[]){r, var[0], var[1], var[2], var[3], var[4], var[5], var[6], var[8], var[9], var[11], var[12], var[14],
                  var[15], var[17] | var[18]});
    u32 fix[17];
    r = sys_ioctl(fd, FBIOGET_FSCREENINFO, fix);
    const unsigned char *f = (const unsigned char *)fix;
    char id[17];
    /* The 16-byte id field need not end in a zero, so one is added before printing. */
    memcpy(id, f, 16);
    id[16] = '\0';
    put("fix_id ");
    put(id);
    put("\n");
    line("fix", 6, (long[]){r, fix[5], fix[6], fix[8], *(const u16 *)(f + 38), fix[11]});

    fb = (unsigned char *)sys_mmap2(0, 2 * PAGE, 3, 1, fd, 0);
    /* The raw system call reports failure as a small negative error number, which lands in the top
       page of addresses. */
    if ((unsigned long)fb >= 0xfffff000ul) {
        line("mmap", 1, (long[]){(long)fb});
        return 1;
    }
    u16 *px = (u16 *)fb;
    /* Row 240 starts at byte 240 * 640 = 153600, exactly PAGE, so a yoffset of 240 shows this
       second picture. */
    for (int i = 0; i < 320 * 240; ++i) px[320 * 240 + i] = 0xF800;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) px[y * 320 + x] = (u16)(x * 7 ^ y * 131);

    expect("pan240", pan(0, 240), 1);
    expect("pan0", pan(0, 0), 0);
    expect("put240", put_mode(480, 240, 16), 1);
    expect("put240again", put_mode(480, 240, 16), -1);
    expect("pan480", pan(0, 480), -1);
    expect("panx8", pan(8, 0), -1);
    expect("put32bpp", put_mode(480, 0, 32), -1);
    expect("put_single", put_mode(240, 0, 16), 0);
    expect("pan240_single", pan(0, 240), -1);
    u32 now[40];
    r = call(FBIOGET_VSCREENINFO, now);
    line("single_var", 3, (long[]){r, now[3], now[5]});
    expect("put_double", put_mode(480, 0, 16), -1);
    expect("pan0_again", pan(0, 0), 0);
    put("screen ");
    put_hex64(fnv1a(fb, PAGE));
    put("\n");
    return 0;
}

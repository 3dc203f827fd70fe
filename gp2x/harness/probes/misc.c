/* misc.c: probe for the run itself: argv, environment, stderr, device opens, files created by absolute path, exit status, signals, hangs. */
#include "sys.h"

/* Runs one small check, picked by the first argument, and prints its outcome as text. try_open
   serves the "opens" mode: it prints 0 for any positive descriptor, so the output does not depend
   on descriptor numbers, or else the error, and closes what it opened. The other modes show
   arguments and environment, create files, or end the process in a chosen way. */
static void try_open(const char *path, int flags) {
    long fd = sys_open(path, flags);
    put("open ");
    put(path);
    put(" ");
    put_num(fd > 0 ? 0 : fd);
    put("\n");
    if (fd > 0) sys_close(fd);
}

int probe_main(int argc, char **argv, char **envp) {
    const char *mode = argc > 1 ? argv[1] : "";
    if (str_eq(mode, "args")) {
        for (int i = 0; i < argc; ++i) {
            put("arg ");
            put(argv[i]);
            put("\n");
        }
        for (char **e = envp; *e; ++e) {
            put("env ");
            put(*e);
            put("\n");
        }
        /* The length is counted by hand and must change with the text. */
        sys_write(2, "probe stderr line\n", 18);
        return 0;
    }
    if (str_eq(mode, "opens")) {
        try_open("/dev/fb0", O_RDWR);
        try_open("/dev/dsp", O_WRONLY);
        try_open("/dev/mixer", O_RDWR);
        try_open("/dev/GPIO", O_RDONLY);
        try_open("/dev/kmsg", O_RDONLY);
        try_open("/dev/null", O_WRONLY);
        return 0;
    }
    if (str_eq(mode, "files")) {
        /* 0101: O_WRONLY|O_CREAT on ARM Linux */
        long fd = SYS(5, "/mnt/sd/zorvane/save.dat", 0101, 0644, 0, 0, 0);
        long w = fd > 0 ? sys_write(fd, "saved\n", 6) : 0;
        if (fd > 0) sys_close(fd);
        /* Six bytes at most are read into these eight zeroed ones, so the text stays terminated. */
        char back[8] = {0};
        long rd = sys_open("/mnt/sd/zorvane/save.dat", O_RDONLY);
        long n = rd > 0 ? sys_read(rd, back, 6) : rd;
        line("save", 3, (long[]){fd > 0 ? 0 : fd, w, n});
        put("save_back ");
        put(back);
        long t = SYS(5, "/tmp/scratch.txt", 0101, 0644, 0, 0, 0);
        line("tmp", 1, (long[]){t > 0 ? 0 : t});
        long h = SYS(5, "/home/nobody/escape.txt", 0101, 0644, 0, 0, 0);
        line("outside", 1, (long[]){h > 0 ? 0 : h});
        return 0;
    }
    /* Only the first character counts: "7" exits with 7, but "12" with 1. */
    if (str_eq(mode, "exit")) return argc > 2 ? argv[2][0] - '0' : 0;
    if (str_eq(mode, "ill")) {
        put("before\n");
        __asm__ volatile(".word 0xe16f0f11"); /* clz r0, r1: ARMv5, not on an ARM920T */
        put("after\n");
        return 0;
    }
    if (str_eq(mode, "spin")) {
        put("spinning\n");
        /* This loop has no exit, so the process must be ended from outside. */
        for (;;) sleep_ms(50);
    }
    put("usage: misc args|opens|files|exit N|ill|spin\n");
    return 2;
}

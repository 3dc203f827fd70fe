/* pad.c: probe that polls /dev/GPIO as the program does (seek, read 4 bytes) and prints each state with its time. */
#include "sys.h"

int probe_main(int argc, char **argv, char **envp) {
    (void)envp;
    long duration = 1500;
    if (argc > 1) {
        duration = 0;
        for (const char *p = argv[1]; *p; ++p) duration = duration * 10 + (*p - '0');
    }
    int fd = (int)sys_open("/dev/GPIO", O_RDONLY);
    if (fd < 0) {
        line("open", 1, (long[]){fd});
        return 1;
    }
    long start = now_ms();
    long last = -1;
    for (long t = 0; t <= duration; t = now_ms() - start) {
        unsigned char b[4];
        sys_lseek(fd, 0, 0);
        long n = sys_read(fd, b, 4);
        long state = n == 4 ? (long)(b[0] | b[1] << 8 | b[2] << 16 | (unsigned long)b[3] << 24) : -n;
        if (state != last) line("state", 2, (long[]){t, state});
        last = state;
        sleep_ms(5);
    }
    return 0;
}

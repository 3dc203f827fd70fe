/* sys/ioctl.h: device control requests, Linux's encoding (newlib has no such header). */
#ifndef GP2X_SYS_IOCTL_H
#define GP2X_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Unsigned, because shifting a signed 2 left by 30 would overflow int. */
#define _IOC_NONE 0U
#define _IOC_WRITE 1U
#define _IOC_READ 2U
/* With a 4-byte int, _IOR('T', 1, int) gives 0x80045401. */
#define _IOC(dir, type, nr, size) (((dir) << 30) | ((size) << 16) | ((type) << 8) | (nr))
#define _IO(type, nr) _IOC(_IOC_NONE, (type), (nr), 0)
#define _IOR(type, nr, t) _IOC(_IOC_READ, (type), (nr), sizeof(t))
#define _IOW(type, nr, t) _IOC(_IOC_WRITE, (type), (nr), sizeof(t))
#define _IOWR(type, nr, t) _IOC(_IOC_READ | _IOC_WRITE, (type), (nr), sizeof(t))

/* Takes exactly one pointer-sized argument after request; a failure gives -1 and sets errno. */
int ioctl(int fd, unsigned long request, ...);

#ifdef __cplusplus
}
#endif

#endif

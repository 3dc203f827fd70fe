/* paths.h: the emulated handheld's paths: the program's absolute paths inside the fake root, and the host's. */
#ifndef GP2X_HARNESS_PATHS_H
#define GP2X_HARNESS_PATHS_H

#include <stddef.h>

/* Collapses "//", "." and ".." of an absolute path; ".." stops at "/". */
void path_normalize(const char *in, char *out, size_t cap);
/* path is dir or inside it. */
int path_under(const char *path, const char *dir, size_t dir_len);
/* A path as the program means it (absolute, inside the fake root), from what
 * qemu passed on: a fake-root path, a host path inside root (qemu's -L
 * rewrote it), or one relative to the emulated directory cwd. */
void path_emulated(const char *root, const char *given, const char *cwd, char *out, size_t cap);
/* The host path of an emulated one; -1 when it would not fit (a cut path
 * would name another file). */
int path_host(const char *root, const char *emulated, char *out, size_t cap);
/* Host devices the program may reach by their host names; every other path
 * under /dev stays out of the handheld. Paths outside /dev are allowed. */
int path_host_dev_allowed(const char *path);

#endif

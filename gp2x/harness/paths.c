/* paths.c: the fake root as the program's whole world: paths as the program means them and as the host holds them. */
#include "paths.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

/* Collapses "//", "." and ".." of an absolute path; ".." stops at "/". */
void path_normalize(const char *in, char *out, size_t cap) {
    size_t len = 0;
    out[0] = '\0';
    const char *p = in;
    while (*p) {
        while (*p == '/') ++p;
        const char *start = p;
        while (*p && *p != '/') ++p;
        size_t n = (size_t)(p - start);
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            while (len > 0 && out[len - 1] != '/') --len;
            if (len > 0) --len;
            out[len] = '\0';
            continue;
        }
        if (len + 1 + n + 1 > cap) break;
        out[len++] = '/';
        memcpy(out + len, start, n);
        len += n;
        out[len] = '\0';
    }
    if (len == 0) snprintf(out, cap, "/");
}

int path_under(const char *path, const char *dir, size_t dir_len) {
    return strncmp(path, dir, dir_len) == 0 && (path[dir_len] == '\0' || path[dir_len] == '/');
}

/* A path as the program means it (absolute, inside the fake root), from what
 * qemu passed on: a fake-root path, a host path inside the root (qemu's -L
 * rewrote it), or one relative to the emulated directory. */
void path_emulated(const char *root, const char *given, const char *cwd, char *out, size_t cap) {
    char joined[PATH_MAX * 2 + 2];
    size_t root_len = strlen(root);
    if (given[0] == '/' && path_under(given, root, root_len))
        snprintf(joined, sizeof joined, "/%s", given + root_len);
    else if (given[0] == '/')
        snprintf(joined, sizeof joined, "%s", given);
    else
        snprintf(joined, sizeof joined, "%s/%s", cwd, given);
    path_normalize(joined, out, cap);
}

/* -1 when the host path would not fit: a cut path would name another file. */
int path_host(const char *root, const char *emulated, char *out, size_t cap) {
    int n = snprintf(out, cap, "%s%s", root, strcmp(emulated, "/") == 0 ? "" : emulated);
    return n >= 0 && (size_t)n < cap ? 0 : -1;
}

/* Devices the program may ask for by their host names (qemu falls back to
 * the host path when the fake root lacks one); everything else under the
 * host's /dev stays out of the handheld. */
int path_host_dev_allowed(const char *path) {
    static const char *const allowed[] = {"null", "zero", "full",  "random", "urandom", "tty",
                                          "ptmx", "pts",  "shm",   "fd",     "stdin",   "stdout",
                                          "stderr"};
    if (strncmp(path, "/dev/", 5) != 0) return 1;
    const char *name = path + 5;
    size_t n = strcspn(name, "/");
    for (size_t i = 0; i < sizeof allowed / sizeof allowed[0]; ++i)
        if (strlen(allowed[i]) == n && strncmp(name, allowed[i], n) == 0) return 1;
    return 0;
}


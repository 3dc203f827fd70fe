/* errno.c: Linux's error numbers and open flags in newlib's numbering, and back. */
#include <errno.h>
#include <fcntl.h>

#include "linux.h"

/* 1 (EPERM) to 34 (ERANGE) are the same in both; above that they part. */
static const struct {
    short linux_number;
    short newlib_number;
} kErrors[] = {
    {35, EDEADLK},   {36, ENAMETOOLONG}, {37, ENOLCK},      {38, ENOSYS},     {39, ENOTEMPTY},
    {40, ELOOP},     {42, ENOMSG},       {43, EIDRM},       {61, ENODATA},    {62, ETIME},
    {71, EPROTO},    {75, EOVERFLOW},    {84, EILSEQ},      {88, ENOTSOCK},   {95, EOPNOTSUPP},
    {97, EAFNOSUPPORT}, {98, EADDRINUSE}, {104, ECONNRESET}, {110, ETIMEDOUT}, {111, ECONNREFUSED},
    {122, EDQUOT},   {125, ECANCELED},
};

int lnx_errno(int linux_errno) {
    if (linux_errno <= ERANGE) return linux_errno;
    for (unsigned i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i)
        if (kErrors[i].linux_number == linux_errno) return kErrors[i].newlib_number;
    return EIO; // a number newlib has no name for would print as "Unknown error"
}

long lnx_result(long r) {
    if (!lnx_failed(r)) return r;
    errno = lnx_errno((int)-r);
    return -1;
}

/* newlib's flag bits, Linux's bits. Anything else is left out: newlib's
 * binary flag (0x10000) is Linux's O_DIRECT on ARM, and O_CLOEXEC is newer
 * than Linux 2.4 (open() sets it with fcntl afterwards). */
static const struct {
    int newlib_flag;
    int linux_flag;
} kFlags[] = {
    {O_CREAT, LNX_O_CREAT},     {O_EXCL, LNX_O_EXCL},         {O_NOCTTY, LNX_O_NOCTTY},
    {O_TRUNC, LNX_O_TRUNC},     {O_APPEND, LNX_O_APPEND},     {O_NONBLOCK, LNX_O_NONBLOCK},
    {O_SYNC, LNX_O_SYNC},       {O_DIRECTORY, LNX_O_DIRECTORY}, {O_NOFOLLOW, LNX_O_NOFOLLOW},
};

int lnx_open_flags(int newlib_flags) {
    int out = newlib_flags & O_ACCMODE; // 0, 1, 2 in both
    for (unsigned i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i)
        if (newlib_flags & kFlags[i].newlib_flag) out |= kFlags[i].linux_flag;
    return out;
}

int newlib_open_flags(int linux_flags) {
    int out = linux_flags & O_ACCMODE;
    for (unsigned i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i)
        if (linux_flags & kFlags[i].linux_flag) out |= kFlags[i].newlib_flag;
    return out;
}

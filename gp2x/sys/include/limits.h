/* limits.h: the C library's limits, and the path length Linux allows (newlib's headers leave it out here). */
#ifndef GP2X_LIMITS_H
#define GP2X_LIMITS_H

#include_next <limits.h>

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

#endif

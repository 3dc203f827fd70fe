/* inttypes.h: newlib's, with the 64-bit print formats it leaves out when gcc's own stdint.h came first. */
#ifndef GP2X_INTTYPES_H
#define GP2X_INTTYPES_H

#include_next <inttypes.h>

#ifndef PRIx64 /* int64_t is long long on this target */
#define PRId64 "lld"
#define PRIi64 "lli"
#define PRIo64 "llo"
#define PRIu64 "llu"
#define PRIx64 "llx"
#define PRIX64 "llX"
#endif

#endif

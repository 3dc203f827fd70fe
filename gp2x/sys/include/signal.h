/* signal.h: newlib's, with the flag name POSIX code tests for (newlib's struct
 * sigaction has no three-argument handler, so sigaction() refuses the flag). */
#ifndef GP2X_SIGNAL_H
#define GP2X_SIGNAL_H

#include_next <signal.h>

#ifndef SA_SIGINFO
#define SA_SIGINFO 0x4
#endif

#endif

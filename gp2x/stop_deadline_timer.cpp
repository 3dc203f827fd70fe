// The stop signals' deadline on the handheld, which has no threads: an interval timer, disarmed by the system layer before the hand-over's exec.
#include <sys/time.h>

#include <csignal>
#include <cstring>

#include "stop_deadline.h"
#include "watch.h"

namespace {

void onDeadline(int) { stopSignalsExpired(); }

} // namespace

bool stopDeadlinePrepare() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onDeadline;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGALRM, &action, nullptr) == 0;
}

void stopDeadlineStart() {
    itimerval grace;
    std::memset(&grace, 0, sizeof grace);
    grace.it_value.tv_sec = kStopGraceSeconds;
    setitimer(ITIMER_REAL, &grace, nullptr); // only a signal handler calls this: setitimer is async-signal-safe
}

// The stop signals' deadline on a thread: it ends with the hand-over's exec, where a pending alarm() would go on to end the menu program.
#include <semaphore.h>
#include <time.h>

#include <cerrno>
#include <thread>

#include "stop_deadline.h"
#include "watch.h"

namespace {

sem_t started; // posted by the signal handler (global: handlers take no context)

void waitThenEnd() {
    while (sem_wait(&started) != 0) {
    }
    timespec grace = {kStopGraceSeconds, 0};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &grace, &grace) == EINTR) {
    }
    stopSignalsExpired();
}

} // namespace

bool stopDeadlinePrepare() {
    if (sem_init(&started, 0, 0) != 0) return false;
    std::thread(waitThenEnd).detach();
    return true;
}

void stopDeadlineStart() { sem_post(&started); }

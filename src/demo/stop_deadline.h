// stop_deadline: how the stop signals' grace period is timed, one way per platform.
//
// watchStopSignals() calls stopDeadlinePrepare() once; the first stop
// signal's handler calls stopDeadlineStart(), which must be
// async-signal-safe; when the grace period ends with the process still
// running, the deadline calls stopSignalsExpired(). stop_deadline_thread.cpp
// is the desktop's (a thread waiting on a semaphore); a platform without
// threads brings its own (the GP2X's uses an interval timer).
#ifndef STOP_DEADLINE_H
#define STOP_DEADLINE_H

bool stopDeadlinePrepare(); // false: no deadline can be kept; the signals are then left to SDL
void stopDeadlineStart();
[[noreturn]] void stopSignalsExpired(); // defined in stop_signals.cpp

#endif

// Stop signals: SIGINT and SIGTERM end the show as leaving does, and end the process anyway if the loop does not.
#include "watch.h"

#ifdef _WIN32
void watchStopSignals() {} // the console's Ctrl-C and a closed console end the process themselves
#else
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "stop_deadline.h"

namespace {

// Globals: signal handlers take no context.
struct sigaction sdlAction[2]; // what SDL installed for SIGINT and SIGTERM, in that order
volatile sig_atomic_t stopSignal = 0;

int slotOf(int sig) { return sig == SIGINT ? 0 : 1; }

void install(int sig, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Also called inside a signal handler: async-signal-safe calls only.
[[noreturn]] void endBySignal(int sig) {
    static const char line[] = "zorvane: the show did not end after the signal; stopped\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {
        // nowhere else to say it
    }
    install(sig, SIG_DFL); // ended by the signal itself, as its sender expects
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void onStop(int sig) {
    if (stopSignal) endBySignal(sig); // asked twice: no more waiting
    stopSignal = sig;
    sdlAction[slotOf(sig)].sa_handler(sig); // SDL queues its quit event (and installs itself again)
    install(sig, onStop);
    stopDeadlineStart();
}

} // namespace

void stopSignalsExpired() { endBySignal(stopSignal); }

void watchStopSignals() {
    bool armed = false;
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction& sdl = sdlAction[slotOf(sig)];
        sigaction(sig, nullptr, &sdl);
        // Left alone: the default already ends the process, an ignored signal
        // stays ignored (a background job), and SDL's handler is a plain one.
        if (sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN || (sdl.sa_flags & SA_SIGINFO)) continue;
        install(sig, onStop);
        armed = true;
    }
    if (armed && !stopDeadlinePrepare()) { // no grace period can be kept: SDL's handlers alone, as before
        for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &sdlAction[slotOf(sig)], nullptr);
    }
}
#endif

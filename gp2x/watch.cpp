// The handheld's watches: no X display to lose; the stop signals' deadline from a timer, as there are no threads.
#include "watch.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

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
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void onDeadline(int) { endBySignal(stopSignal); }

// The system layer disarms this timer before the hand-over's exec, so it
// never reaches the menu program.
void armDeadline() {
    install(SIGALRM, onDeadline);
    itimerval grace;
    std::memset(&grace, 0, sizeof grace);
    grace.it_value.tv_sec = kStopGraceSeconds;
    setitimer(ITIMER_REAL, &grace, nullptr);
}

void onStop(int sig) {
    if (stopSignal) endBySignal(sig); // asked twice: no more waiting
    stopSignal = sig;
    sdlAction[slotOf(sig)].sa_handler(sig); // SDL queues its quit event (and installs itself again)
    install(sig, onStop);
    armDeadline();
}

} // namespace

void watchDisplay() {} // the framebuffer does not go away under a running program

void watchStopSignals() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction& sdl = sdlAction[slotOf(sig)];
        sigaction(sig, nullptr, &sdl);
        // Left alone: the default already ends the process, and an ignored signal stays ignored.
        if (sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN) continue;
        install(sig, onStop);
    }
}

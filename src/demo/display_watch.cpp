// The display watch: a broken X connection ends the program at once, with one line and a status of its own.
#include "watch.h"

#ifdef _WIN32
void watchDisplay() {} // no Xlib there: SDL's own window ends with the session
#else
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct XDisplay; // Xlib's Display, only passed along
using IOErrorHandler = int (*)(XDisplay*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using DisplayString = char* (*)(XDisplay*);

DisplayString displayString = nullptr; // global: Xlib's handler takes no context

// Xlib calls this when the server is gone (killed, or XKillClient) and would
// exit() if it returned: that runs SDL_Quit, which waits for replies from the
// dead server for ever. On a display that is gone nothing is left to restore,
// and the sound device closes with the process, so leave now.
int onLostConnection(XDisplay* display) {
    const char* name = displayString ? displayString(display) : nullptr;
    std::fprintf(stderr, "Lost the display: X connection to %s broken\n", name && *name ? name : "the X server");
    _exit(kStatusLostDisplay);
}

} // namespace

void watchDisplay() {
    // SDL loads Xlib itself when it plays on X; linking it here would tie every
    // other driver to it, so it is only looked up when already loaded.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return; // not on X: Wayland, a console, or a stand-in asked for by name
    auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    displayString = reinterpret_cast<DisplayString>(dlsym(xlib, "XDisplayString"));
    if (setHandler) setHandler(onLostConnection); // kept loaded: our reference is never dropped
}
#endif

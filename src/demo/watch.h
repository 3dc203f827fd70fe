// watch: the desktop program's guard against a world that fails under it: a lost display, a loop that never ends.
//
// Both are armed once, right after start-up (they wrap what SDL set up then):
// watchDisplay() ends the program with kStatusLostDisplay and one line when
// the X connection breaks; watchStopSignals() lets SIGINT and SIGTERM end the
// show as leaving does, and ends the process itself when that does not happen
// within kStopGraceSeconds, or at once on a second signal.
#ifndef WATCH_H
#define WATCH_H

constexpr int kStatusLostDisplay = 4;      // the display went away while playing
constexpr unsigned kStopGraceSeconds = 2;  // a clean end takes a small part of this

void watchDisplay();
void watchStopSignals();

#endif

// platform: what POSIX and Windows do differently, behind one small seam.
//
// The toolkit, the demo and the tools call these instead of the system's own
// functions wherever the two systems differ: opening a file for reading,
// finding the running program, the environment, scratch folders, standard
// output. posix.cpp is the desktop Linux, handheld and browser version;
// windows.cpp the mingw-w64 one. Nothing else includes a system header that
// only one of them has. Failures are return values; nothing here prints.
#ifndef PLATFORM_H
#define PLATFORM_H

#include <string>

// Opens `path` read-only, in binary mode, without waiting in open() for the
// writer of a FIFO and without leaking into child processes. -1 with errno set.
int platformOpenForReading(const char* path);
// Once the descriptor is known to name a regular file: reads wait for data again.
void platformReadsBlock(int fd);

// The running program's full path with '/' between folders, or empty when
// the system does not say.
std::string platformExecutablePath();
// True for "/x" and, on Windows, "C:/x", "C:\x", "\x" too.
bool platformIsAbsolute(const std::string& path);

// setenv(): false when the system refused.
bool platformSetEnv(const char* name, const char* value, bool overwrite);

// Microseconds from some fixed moment, for measuring how long work takes:
// monotonic where the system has such a clock (the handheld's Linux 2.4 has
// none, so there it is the time of day, as its SDL ticks are).
long long platformMicroseconds();

// A new, empty, private folder under the system's temporary folder, whose
// name starts with `stem`; empty when none could be made.
std::string platformMakeTempDir(const char* stem);

// The most memory the process has held at once, in kB (for tests).
long platformPeakMemoryKb();

// Call first in main(). Windows: a program built without a console window
// writes to the console it was started from, when its output was not
// redirected; standard output ends lines in plain '\n'. Elsewhere nothing.
void platformStartOutput();

// The dash between the name and the volume in the window's title: an em dash
// where the title can show it, '-' where it cannot.
const char* platformTitleDash();

#endif

// The platform seam on 64-bit Windows (mingw-w64): binary files, the program's path, the console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform.h"

// _O_BINARY: the images and the music hold 0x1A and CR LF bytes, which text
// mode would end or rewrite. There is no FIFO to wait for, so nothing blocks.
int platformOpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

void platformReadsBlock(int) {}

std::string platformExecutablePath() {
    char buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return ""; // n == size: the path was cut short
    std::string path(buf, n);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool platformIsAbsolute(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

bool platformSetEnv(const char* name, const char* value, bool overwrite) {
    if (!overwrite && std::getenv(name)) return true;
    return _putenv_s(name, value) == 0;
}

long long platformMicroseconds() {
    LARGE_INTEGER now, rate;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&rate); // fixed at boot; never 0 on Windows XP and later
    return static_cast<long long>(now.QuadPart / rate.QuadPart * 1000000 + now.QuadPart % rate.QuadPart * 1000000 / rate.QuadPart);
}

std::string platformMakeTempDir(const char* stem) {
    char base[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) return "";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%lu-%lu", stem, static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long>(GetTickCount() + attempt));
        const std::string path = std::string(base) + name;
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
}

long platformPeakMemoryKb() {
    PROCESS_MEMORY_COUNTERS m;
    m.cb = sizeof m;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m) ? static_cast<long>(m.PeakWorkingSetSize / 1024) : 0;
}

// A handle inherited from a console, a file or a pipe; a program started
// from Explorer has none.
static bool usable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void platformStartOutput() {
    const bool out = usable(STD_OUTPUT_HANDLE), err = usable(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    const int fd = _fileno(stdout); // negative when started from Explorer: no output at all
    if (fd >= 0) _setmode(fd, _O_BINARY); // '\n' stays '\n' for the programs that read it
}

// The title goes through the ANSI code page: the em dash only where it has one.
const char* platformTitleDash() {
    const wchar_t dash[] = {0x2014, 0};
    char out[8];
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, dash, -1, out, sizeof out, nullptr, &lost);
    return n > 0 && !lost ? "\xE2\x80\x94" : "-";
}

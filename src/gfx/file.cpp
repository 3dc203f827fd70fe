// Opening an asset file: regular files only, and without ever blocking in open().
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx.h"
#include "platform.h"

// Without blocking: a FIFO in place of an asset would otherwise wait in open() for
// a writer that never comes. The type is checked on the opened descriptor,
// so the file cannot be swapped between the check and the read.
SDL_RWops* gfxOpenFile(const char* path) {
    if (!path) {
        SDL_SetError("no file name");
        return nullptr;
    }
    const int fd = platformOpenForReading(path);
    if (fd < 0) {
        SDL_SetError("%s", std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SDL_SetError("not a regular file");
        return nullptr;
    }
    platformReadsBlock(fd);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        SDL_SetError("%s", std::strerror(errno));
        close(fd);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(f, 1); // 1: closing the stream closes the file
    if (!rw) std::fclose(f);
    return rw;
}

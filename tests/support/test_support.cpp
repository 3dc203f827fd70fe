// Test helpers shared by every suite.
#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform.h"

#ifndef TEST_HAS_THREADS
#include <csignal>

namespace {
// Runs inside a signal handler, so it uses only write and _exit, which are async-signal-safe. The
// interrupted call may hold a stdio or heap lock, and fprintf or exit could then hang here.
void onBlockedCall(int) {
    static const char line[] = "a call that must not block was still blocked at its time limit\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {
        // nowhere else to say it
    }
    _exit(1);
}
} // namespace

// The handler goes in before the timer starts, so the signal cannot arrive while its default
// action is still set. With 0 seconds, alarm cancels the pending timer and the handler stays
// installed but idle.
void armBlockedCallAlarm(unsigned seconds) {
    std::signal(SIGALRM, onBlockedCall);
    alarm(seconds);
}
#endif

SDL_Surface* testScreen() {
    // The static initialiser runs on the first call only; later calls return the same pointer. SDL
    // owns the video surface, so it must not be put in a SurfacePtr.
    static SDL_Surface* screen = [] {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) {
            std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
            std::abort();
        }
        SDL_Surface* s = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
        if (!s) {
            std::fprintf(stderr, "SDL_SetVideoMode failed: %s\n", SDL_GetError());
            std::abort();
        }
        return s;
    }();
    return screen;
}

SurfacePtr makeSurface(int w, int h, int bitsPerPixel) {
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bitsPerPixel, 0, 0, 0, 0));
}

// The masks are spelled out so that raw pixel values read as 0x00RRGGBB whatever SDL's default
// would be. An alpha mask of 0 leaves the top byte without meaning.
SurfacePtr makeRgb32(int w, int h) {
    return SurfacePtr(
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
}

namespace {
// Made on first use and removed with everything in it when the test process ends.
struct TempDir {
    std::string path;
    TempDir() {
        path = platformMakeTempDir("demo-test-");
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};
} // namespace

std::string tempDir() {
    static TempDir dir;
    // If no folder could be made, files go straight into /tmp, and the destructor then removes
    // nothing because path is empty.
    return dir.path.empty() ? "/tmp" : dir.path;
}

std::string writeTempFile(const std::string& name, const std::string& text) {
    const std::string path = tempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

namespace {
// Low byte first, as BMP stores its numbers: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(v & 0xFF);
    o.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

// Header for a bottom-up BMP; extra holds palette or bit masks after the info header.
std::vector<uint8_t> header(int w, int h, int bpp, uint32_t compression, uint32_t rowBytes,
                            const std::vector<uint8_t>& extra, uint32_t colours) {
    std::vector<uint8_t> o;
    // 14 bytes of file header and 40 of info header come before extra, so three 4-byte masks put
    // the pixels at 66.
    const uint32_t offset = 54 + static_cast<uint32_t>(extra.size());
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + rowBytes * h);
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, w);
    put32(o, h);
    put16(o, 1);
    put16(o, bpp);
    put32(o, compression);
    put32(o, rowBytes * h);
    put32(o, 2835);
    put32(o, 2835);
    put32(o, colours);
    put32(o, 0);
    o.insert(o.end(), extra.begin(), extra.end());
    return o;
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors met while flushing.
    return std::fclose(f) == 0 && ok;
}

template <typename PutPixel>
void rows(std::vector<uint8_t>& o, int w, int h, uint32_t rowBytes, PutPixel put) {
    for (int y = h - 1; y >= 0; --y) {
        const size_t start = o.size();
        for (int x = 0; x < w; ++x) put(o, x, y);
        // Pads the row with zeros up to rowBytes; put must append no more than that, or resize
        // would cut pixels off.
        o.resize(start + rowBytes, 0);
    }
}
} // namespace

bool writeTestBmp24(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
    // Rows are rounded up to a multiple of 4 bytes: w = 5 gives 15, plus 3 is 18, masked to 16.
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    auto o = header(w, h, 24, 0, rowBytes, {}, 0);
    rows(o, w, h, rowBytes, [&](std::vector<uint8_t>& out, int x, int y) {
        const uint32_t c = rgb[y * w + x];
        out.push_back(c & 0xFF);
        out.push_back((c >> 8) & 0xFF);
        out.push_back((c >> 16) & 0xFF);
    });
    return save(path, o);
}

bool writeTestBmp16(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
    const uint32_t rowBytes = (w * 2 + 3) & ~3u;
    std::vector<uint8_t> masks;
    put32(masks, 0xF800);
    put32(masks, 0x07E0);
    put32(masks, 0x001F);
    auto o = header(w, h, 16, 3 /* BI_BITFIELDS */, rowBytes, masks, 0);
    rows(o, w, h, rowBytes, [&](std::vector<uint8_t>& out, int x, int y) {
        const uint32_t c = rgb[y * w + x];
        // Keeps the top 5, 6 and 5 bits of each channel: 0xFF8040 gives 31, 32 and 8, packed as
        // 0xFC08.
        put16(out, ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
    });
    return save(path, o);
}

bool writeTestBmp8(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
    // Distinct colours in order of first appearance; a colour's position here is its palette
    // index.
    std::vector<uint32_t> colours;
    for (uint32_t c : rgb)
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    if (colours.size() > 256) return false;
    std::vector<uint8_t> palette;
    for (uint32_t c : colours) put32(palette, c & 0xFFFFFF); // blue, green, red, 0
    const uint32_t rowBytes = (w + 3) & ~3u;
    auto o = header(w, h, 8, 0, rowBytes, palette, static_cast<uint32_t>(colours.size()));
    rows(o, w, h, rowBytes, [&](std::vector<uint8_t>& out, int x, int y) {
        const uint32_t c = rgb[y * w + x];
        // The search always succeeds because every colour of rgb was collected above, and the
        // limit of 256 makes the index fit one byte.
        out.push_back(static_cast<uint8_t>(std::find(colours.begin(), colours.end(), c) - colours.begin()));
    });
    return save(path, o);
}

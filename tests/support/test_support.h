// Test helpers: the dummy SDL video mode, owned surfaces, and tiny BMP files written on the spot.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#define TEST_HAS_THREADS 1
#include <future>
#include <thread>
#endif

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Starts SDL's video (dummy driver under ctest) with the demo's 320x240
// 16-bit screen, once per process; returns the screen.
SDL_Surface* testScreen();

// A software surface with SDL's default masks for the depth (8 bits gets a palette).
SurfacePtr makeSurface(int w, int h, int bitsPerPixel);
// A 32-bit surface laid out as 0x00RRGGBB.
SurfacePtr makeRgb32(int w, int h);

// A folder of its own below the system's temporary folder, removed when the process ends.
std::string tempDir();
// Writes text to tempDir()/name; returns the path.
std::string writeTempFile(const std::string& name, const std::string& text);

// Runs fn on a thread of its own and waits at most `limit`: a call that blocks
// for ever (open() of a FIFO) fails the test instead of hanging it. The thread
// is left behind then; the process ends anyway.
#ifdef TEST_HAS_THREADS
template <typename Fn>
bool finishesWithin(std::chrono::seconds limit, Fn fn) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([fn, done] {
        fn();
        done->set_value();
    }).detach();
    return finished.wait_for(limit) == std::future_status::ready;
}
#else
// Without threads (the handheld's C library) the call runs here, and a timer
// ends the whole test program with a message if it is still blocked at `limit`.
void armBlockedCallAlarm(unsigned seconds); // 0 disarms
template <typename Fn>
bool finishesWithin(std::chrono::seconds limit, Fn fn) {
    armBlockedCallAlarm(static_cast<unsigned>(limit.count()));
    fn();
    armBlockedCallAlarm(0);
    return true;
}
#endif

// BMP files for loader tests: rgb holds w*h colours as 0xRRGGBB, top row first.
bool writeTestBmp24(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb);
bool writeTestBmp16(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb); // 5-6-5
bool writeTestBmp8(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb);  // palette of the distinct colours

#endif

// The player's window on Windows: the core's screen scaled by whole factors, full screen at the desktop's size.
//
// Shown x3 (or --scale) with sharp pixels in a window, and in full screen at
// the largest whole factor that fits the desktop, centred on black.
// Linked into zorvane.exe with -Wl,--wrap for SDL_SetVideoMode, SDL_Flip and
// SDL_WM_ToggleFullScreen, so the core's calls land here unchanged. The core
// draws into a screen of the size and depth it asked for, which is ours; the
// flip copies it into SDL's real window, each pixel a whole-factor square,
// centred, with black around. The scale comes from SDL12COMPAT_WINDOW_SCALING,
// which the player sets from --scale as it does for sdl12-compat on Linux.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "window_fit.h"

extern "C" {
SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int __real_SDL_Flip(SDL_Surface* screen);
SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int __wrap_SDL_Flip(SDL_Surface* screen);
int __wrap_SDL_WM_ToggleFullScreen(SDL_Surface* screen);
}

namespace {

constexpr int kDefaultScale = 3;
constexpr int kMaxScale = 10;

// The one window of the program (global: SDL's video state is global too).
struct Window {
    SDL_Surface* screen = nullptr; // the core's, at the size it asked for
    SDL_Surface* real = nullptr;   // SDL's, at the display's depth
    Uint32 flags = 0;              // what the core asked for, without SDL_FULLSCREEN
    int desktopW = 0, desktopH = 0;
    int scale = 1, left = 0, top = 0;
    bool fullscreen = false;
    std::vector<Uint32> colour; // a screen pixel (16 bits) as a real window pixel
} window;

int windowScale() {
    const char* text = std::getenv("SDL12COMPAT_WINDOW_SCALING");
    const int k = text ? std::atoi(text) : kDefaultScale;
    return k >= 1 && k <= kMaxScale ? k : kDefaultScale;
}

// The real window at the display's depth: a full screen of another depth
// would make Windows switch the display's mode.
bool openReal(bool fullscreen) {
    const int w = window.screen->w, h = window.screen->h;
    SDL_Surface* real;
    if (fullscreen) {
        real = __real_SDL_SetVideoMode(window.desktopW, window.desktopH, 0, window.flags | SDL_FULLSCREEN);
    } else {
        const int k = windowScale();
        real = __real_SDL_SetVideoMode(w * k, h * k, 0, window.flags);
    }
    window.real = real; // SDL has let go of the old one either way
    if (!real) return false;
    window.fullscreen = fullscreen;
    const WindowFit fit = windowFit(real->w, real->h, w, h);
    window.scale = fit.scale;
    window.left = fit.left;
    window.top = fit.top;
    const SDL_PixelFormat* from = window.screen->format;
    window.colour.resize(65536);
    for (Uint32 p = 0; p < 65536; ++p) {
        Uint8 r, g, b;
        SDL_GetRGB(p, const_cast<SDL_PixelFormat*>(from), &r, &g, &b);
        window.colour[p] = SDL_MapRGB(real->format, r, g, b);
    }
    SDL_FillRect(real, nullptr, SDL_MapRGB(real->format, 0, 0, 0));
    return true;
}

// One screen row into `scale` rows of the real window, pixels written as the
// window's format is wide (2, 3 or 4 bytes, little-endian).
void copyRow(const Uint16* from, Uint8* to, int count) {
    const int k = window.scale, bytes = window.real->format->BytesPerPixel;
    Uint8* out = to;
    for (int x = 0; x < count; ++x) {
        const Uint32 p = window.colour[from[x]];
        for (int i = 0; i < k; ++i, out += bytes) std::memcpy(out, &p, bytes);
    }
    const int rowBytes = count * k * bytes;
    for (int i = 1; i < k; ++i) std::memcpy(to + i * window.real->pitch, to, rowBytes);
}

} // namespace

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    if (bpp != 16 || width <= 0 || height <= 0) return __real_SDL_SetVideoMode(width, height, bpp, flags);
    if (window.desktopW == 0) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo(); // before any mode: the desktop's own
        if (!info) return nullptr;
        window.desktopW = info->current_w;
        window.desktopH = info->current_h;
    }
    if (window.screen) SDL_FreeSurface(window.screen);
    window.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!window.screen) return nullptr;
    window.flags = flags & ~SDL_FULLSCREEN;
    if (!openReal((flags & SDL_FULLSCREEN) != 0)) {
        SDL_FreeSurface(window.screen);
        window.screen = nullptr;
        return nullptr;
    }
    return window.screen;
}

int __wrap_SDL_Flip(SDL_Surface* screen) {
    if (screen != window.screen) return __real_SDL_Flip(screen);
    if (!window.real) return -1;
    if (SDL_LockSurface(window.real) < 0) return -1;
    const int w = screen->w, h = screen->h;
    const int visibleW = (window.real->w - window.left) / window.scale;
    const int visibleH = (window.real->h - window.top) / window.scale;
    const int cols = w < visibleW ? w : visibleW, rows = h < visibleH ? h : visibleH;
    Uint8* base = static_cast<Uint8*>(window.real->pixels) + window.top * window.real->pitch +
                  window.left * window.real->format->BytesPerPixel;
    for (int y = 0; y < rows; ++y) {
        const Uint16* from = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
        copyRow(from, base + y * window.scale * window.real->pitch, cols);
    }
    SDL_UnlockSurface(window.real);
    return __real_SDL_Flip(window.real);
}

int __wrap_SDL_WM_ToggleFullScreen(SDL_Surface* screen) {
    if (screen != window.screen || !window.real) return 0;
    const bool was = window.fullscreen;
    if (openReal(!was)) return 1;
    openReal(was); // back to what it was; the core's screen stays valid either way
    return 0;
}

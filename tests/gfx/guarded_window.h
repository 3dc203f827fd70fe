// A surface that shares the pixels of a larger parent, with guard values all round it.
#ifndef GUARDED_WINDOW_H
#define GUARDED_WINDOW_H

#include "gfx.h"
#include "test_support.h"

// The view is 32 bits, 0x00RRGGBB like makeRgb32, and its rows are the
// parent's rows: a write outside the view lands in the parent's margin and
// shows there, where a separate surface would need a sanitizer to notice.
struct GuardedWindow {
    static constexpr int kMargin = 8;
    SurfacePtr parent;
    SurfacePtr view;
    Uint32 guard;

    GuardedWindow(int w, int h, Uint32 guardValue = 0xA5A5A5A5, Uint32 inside = 0)
        : parent(makeRgb32(w + 2 * kMargin, h + 2 * kMargin)), guard(guardValue) {
        SDL_FillRect(parent.get(), nullptr, guard);
        Uint8* origin = static_cast<Uint8*>(parent->pixels) + kMargin * parent->pitch + kMargin * 4;
        view.reset(SDL_CreateRGBSurfaceFrom(origin, w, h, 32, parent->pitch, 0x00FF0000, 0x0000FF00,
                                            0x000000FF, 0));
        SDL_FillRect(view.get(), nullptr, inside);
    }

    bool guardIntact() const {
        for (int x = 0; x < parent->w; ++x)
            for (int y = 0; y < parent->h; ++y) {
                const bool inView = x >= kMargin && x < kMargin + view->w && y >= kMargin &&
                                    y < kMargin + view->h;
                if (!inView && gfxGetPixel(parent.get(), x, y) != guard) return false;
            }
        return true;
    }
};

#endif

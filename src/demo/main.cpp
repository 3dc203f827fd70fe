// The desktop program: options, asset folder, window, the paced loop, --from and --loop, then the hand-over.
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo.h"
#include "gfx.h"
#include "platform.h"
#include "player.h"

namespace {

constexpr char kTitle[] = "ZORVANE";
constexpr Uint32 kVolumeTitleMs = 1500; // how long the title shows the level after a change

// The show's clock: the real one, moved by --from and back to 0 by each new round of --loop.
Uint32 clockOffsetMs = 0; // global: the clock source is a plain function
Uint32 showClock() { return SDL_GetTicks() + clockOffsetMs; }

// Set by the event filter as events are queued, read by the loop after each frame.
std::atomic<bool> volumePressed{false};
std::atomic<bool> fullscreenToggle{false};

int SDLCALL watchEvents(const SDL_Event* event) {
    if (demoVolumeStepOf(*event)) volumePressed = true;
    if (event->type == SDL_KEYDOWN) {
        const SDL_keysym& k = event->key.keysym;
        if (k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)))
            fullscreenToggle = true;
    }
    return 1; // every event still reaches the demo
}

void sleepMs(Uint32 ms) { SDL_Delay(ms); }

// An explicit --scale wins; otherwise the user's own sdl12-compat settings, else x3.
void chooseWindowScale(const PlayerOptions& opt) {
    const std::string scale = std::to_string(opt.scale);
    platformSetEnv("SDL12COMPAT_WINDOW_SCALING", scale.c_str(), opt.scaleGiven);
    platformSetEnv("SDL12COMPAT_SCALE_METHOD", "nearest", opt.scaleGiven);
}

// The show from its start again: the clock back at 0, start-up's state, the music.
void startShowAgain() {
    clockOffsetMs = 0u - SDL_GetTicks();
    demoResetShow();
    Mix_PlayMusic(demo.music, 1); // at the level the user left it
}

class WindowTitle {
public:
    explicit WindowTitle(bool muted) : muted_(muted) {
        dash_ = platformTitleDash();
        SDL_WM_SetCaption(kTitle, kTitle);
    }
    // Shows the level for a moment after each volume key, then the name alone again.
    void update() {
        const Uint32 now = SDL_GetTicks();
        if (volumePressed.exchange(false)) {
            char text[64];
            std::snprintf(text, sizeof text, "%s %s volume %d/%d%s", kTitle, dash_, demo.musicVolume,
                          MIX_MAX_VOLUME, muted_ ? " (muted)" : "");
            SDL_WM_SetCaption(text, kTitle);
            shownAt_ = now;
            showing_ = true;
        } else if (showing_ && now - shownAt_ >= kVolumeTitleMs) {
            SDL_WM_SetCaption(kTitle, kTitle);
            showing_ = false;
        }
    }

private:
    bool muted_;
    const char* dash_;
    bool showing_ = false;
    Uint32 shownAt_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    platformStartOutput();
    std::setlocale(LC_CTYPE, ""); // the window title is UTF-8 text; numbers stay in the C locale
    PlayerOptions opt;
    std::string error;
    if (!parsePlayerOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "zorvane: %s\n%s", error.c_str(), kPlayerUsage);
        return kStatusUsage;
    }
    if (opt.help) {
        std::fputs(kPlayerHelp, stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("zorvane %s\n", playerVersion());
        return 0;
    }
    if (!enterAssetFolder(opt.dataDir, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    chooseWindowScale(opt);
    clockOffsetMs = opt.fromMs; // start-up time counts into the show, as it always did
    gfxSetClockSource(showClock);

    demoStartup(!opt.mute);
    if (opt.fromMs) Mix_SetMusicPosition(opt.fromMs / 1000.0);
    WindowTitle title(opt.mute);
    if (opt.fullscreen) SDL_WM_ToggleFullScreen(demo.screen);
    SDL_SetEventFilter(watchEvents);

    FramePace pace(sleepMs);
    for (;;) {
        demoFrame(opt.uncapped); // uncapped: the literal loop, with its own 1 ms yield
        title.update();
        if (fullscreenToggle.exchange(false)) SDL_WM_ToggleFullScreen(demo.screen);
        if (demo.quit) {
            if (!opt.loop || demo.tick < kEndTick) break; // the user left
            startShowAgain();
            pace.restart();
        }
        if (!opt.uncapped) pace.waitForNextFrame();
    }
    demoShutdown();
    return demoHandOver();
}

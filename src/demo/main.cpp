// The desktop program: options, asset folder, window, the paced loop, the player's keys, --loop, --timedemo, then the hand-over.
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
#include "show_control.h"
#include "timedemo.h"
#include "watch.h"

namespace {

constexpr char kTitle[] = "ZORVANE";
constexpr Uint32 kVolumeTitleMs = 1500; // how long the title shows the level after a change
constexpr Uint32 kHoldMs = 16;          // the paused loop's wait: keys answered within a frame
constexpr Uint32 kBlinkMs = 150;        // a render shorter than this needs no progress shown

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
void startShowAgain(ShowControl& control) {
    control.restartClock();
    demoResetShow();
    Mix_PlayMusic(demo.music, 1); // at the level the user left it
}

class WindowTitle {
public:
    explicit WindowTitle(bool muted) : muted_(muted) {
        dash_ = platformTitleDash();
        set(kTitle);
    }
    // Shows the level for a moment after each volume key and the time for a
    // moment after a seek; while paused the time stays; then the name alone again.
    void update(const ShowControl& control, bool landed) {
        const Uint32 now = SDL_GetTicks();
        if (volumePressed.exchange(false)) {
            char text[64];
            std::snprintf(text, sizeof text, "volume %d/%d%s", static_cast<int>(demo.musicVolume), MIX_MAX_VOLUME,
                          muted_ ? " (muted)" : "");
            show(text);
            shownAt_ = now;
            momentary_ = true;
        } else if (landed) {
            show(statusOf(control).c_str());
            shownAt_ = now;
            momentary_ = true;
        } else if (momentary_ && now - shownAt_ < kVolumeTitleMs) {
            return;
        } else {
            momentary_ = false;
            if (control.paused()) show(statusOf(control).c_str());
            else set(kTitle);
        }
    }
    void show(const char* status) { set(std::string(kTitle) + " " + dash_ + " " + status); } // "ZORVANE — 52.3 s, paused"

private:
    static std::string statusOf(const ShowControl& control) {
        return showStatusText(control.showMs(), control.paused() ? "paused" : nullptr);
    }
    void set(const std::string& text) {
        if (text == shown_) return;
        SDL_WM_SetCaption(text.c_str(), kTitle);
        shown_ = text;
    }

    bool muted_;
    const char* dash_;
    bool momentary_ = false;
    Uint32 shownAt_ = 0;
    std::string shown_;
};

// A long render shows where it goes in the title; a short one shows nothing.
WindowTitle* seekTitle = nullptr; // global: the progress hook is a plain function
Uint32 seekStartedMs = 0;
void showSeekProgress(Uint32 targetMs, int percent) {
    if (!seekTitle || SDL_GetTicks() - seekStartedMs < kBlinkMs) return;
    const std::string doing = "going there, " + std::to_string(percent) + " %";
    seekTitle->show(showStatusText(targetMs, doing.c_str()).c_str());
}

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
    TimedemoFile timedemoFile;
    if (opt.timedemo) {
        timedemoFile = openTimedemoFile();
        if (!timedemoFile.file) {
            std::fprintf(stderr, "zorvane: %s\n", timedemoFile.error.c_str());
            return kStatusTimedemoWrite;
        }
        platformSetEnv("SDL12COMPAT_SYNC_TO_VBLANK", "0", false); // a flip held to the display's refresh would wait
    }
    chooseWindowScale(opt);

    // Before SDL starts: setting a filter throws away the events already
    // queued, and a pad button held at start arrives as one of them.
    SDL_SetEventFilter(watchEvents);
    demoStartup(!opt.mute, true);
    watchDisplay();
    watchStopSignals();
    if (opt.timedemo) {
        if (opt.fullscreen) SDL_WM_ToggleFullScreen(demo.screen);
        const int status = runTimedemo(opt, timedemoFile);
        demoShutdown();
        return status ? status : demoHandOver();
    }
    WindowTitle title(opt.mute);
    seekTitle = &title;
    ShowHooks hooks;
    hooks.progress = showSeekProgress;
    ShowControl control(hooks);
    // A later start draws the frames before it unseen; the window is named only once it plays.
    if (opt.fromMs) title.show(showStatusText(opt.fromMs, "going there").c_str());
    seekStartedMs = SDL_GetTicks();
    control.begin(opt.fromMs);
    if (opt.fromMs) SDL_Flip(demo.screen);
    if (opt.fullscreen) SDL_WM_ToggleFullScreen(demo.screen);

    FramePace pace(sleepMs);
    for (;;) {
        seekStartedMs = SDL_GetTicks();
        pace.frameStarts();
        const bool landed = control.turn(opt.uncapped); // uncapped: the literal loop, with its own 1 ms yield
        title.update(control, landed);
        if (fullscreenToggle.exchange(false)) {
            SDL_WM_ToggleFullScreen(demo.screen);
            if (control.paused()) SDL_Flip(demo.screen); // the still picture in the new window
        }
        if (demo.quit) {
            if (!opt.loop || demo.tick < kEndTick) break; // the user left
            startShowAgain(control);
            pace.restart();
        }
        if (landed) pace.restart(); // the clock jumped
        if (control.paused()) SDL_Delay(kHoldMs);
        else if (!opt.uncapped) pace.waitForNextFrame();
    }
    demoShutdown();
    return demoHandOver();
}

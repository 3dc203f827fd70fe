// Renders the three effects headless into PNG files, from a run folder's assets, for looking at.
//
// Usage: effects_pictures RUN_FOLDER OUT_FOLDER (both relative to where it is run; OUT_FOLDER is made)
// Writes fire_2s.png (preset 2 after 120 steps), bobs_3s.png (181 frames)
// and plasma_quarters.png (all four quarters at 1.28 s), frames at 60 a second.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bob_trails.h"
#include "fire.h"
#include "gfx.h"
#include "plasma.h"
#include "platform.h"
#include "png_write.h"

namespace {

constexpr int kFps = 60;
Uint32 virtualMs = 0; // global: the clock source is a plain function
Uint32 readClock() { return virtualMs; }
Uint32 frameMs(int n) { return Uint32(n * 1000LL / kFps); }

bool save(SDL_Surface* screen, const std::string& path) {
    if (pngWriteSurface(screen, path.c_str(), 2)) return true;
    std::fprintf(stderr, "Couldn't write %s: %s\n", path.c_str(), SDL_GetError());
    return false;
}

// OUT_FOLDER as an absolute path, made with its parents like `mkdir -p`; empty when it cannot be made.
std::string makeOutFolder(const std::string& out) {
    char cwd[PATH_MAX];
    std::string path = out;
    if (path[0] != '/') path = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return "";
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return "";
    return path;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: effects_pictures RUN_FOLDER OUT_FOLDER\n");
        return 2;
    }
    errno = ENOENT; // what an empty name means
    const std::string out = argv[2][0] ? makeOutFolder(argv[2]) : ""; // before the chdir below
    if (out.empty()) {
        std::fprintf(stderr, "Couldn't make the folder %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    platformSetEnv("SDL_VIDEODRIVER", "dummy", false);
    SDL_Surface* screen = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !(screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE))) {
        std::fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        return 1;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    gfxSetClockSource(&readClock);
    bool ok = true;

    auto fire = std::make_unique<FireEffect>();
    fire->loadPalette(screen);
    fire->setPreset(2);
    for (int n = 0; n < 2 * kFps; ++n) fire->step();
    ok = save(screen, out + "/fire_2s.png") && ok;

    auto bobs = std::make_unique<BobTrails>();
    if (!bobs->init(screen)) {
        std::fprintf(stderr, "Couldn't load gfx/bob1.bmp: %s\n", SDL_GetError());
        return 1;
    }
    // The frame at exactly 3000 ms is one the bobs skip (it stays black), so the picture is the next one.
    for (int n = 1; n <= 3 * kFps + 1; ++n) {
        virtualMs = frameMs(n);
        gfxFill(screen, 0, 0, 0);
        bobs->draw();
    }
    ok = save(screen, out + "/bobs_3s.png") && ok;

    auto plasma = std::make_unique<PlasmaEffect>();
    plasma->initPalette(screen->format);
    plasma->initTable();
    virtualMs = 1280;
    for (int q = 0; q < 4; ++q) plasma->draw(screen, q % 2 * 160, q / 2 * 120);
    ok = save(screen, out + "/plasma_quarters.png") && ok;

    SDL_Quit();
    return ok ? 0 : 1;
}

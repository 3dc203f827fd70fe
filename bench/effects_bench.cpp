// Per-frame cost of the fire, the plasma and the bob trails: fast form, plain oracle form and memory floor.
//
// Run: build-*/bench/effects_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Each "floor" does only the memory traffic its effect cannot avoid: writing
// the 320x240 16-bit screen and, for the fire and the bobs, reading and
// writing the 320x240 field. A plasma call draws all four quarter blocks.
// "fast" takes the wide (AVX-512) forms where the processor has them;
// "plain" is the fast form held to its plain loops, as the handheld runs it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "column_draw.h"
#include "effects_oracle.h"

namespace {

enum class Form { Fast, Plain, Oracle };

// Switches the wide forms off for the plain runs, back on afterwards.
struct FormScope {
    explicit FormScope(Form f) { effectsPlainOnly(f == Form::Plain); }
    ~FormScope() { effectsPlainOnly(false); }
};

constexpr int kScreenW = 320, kScreenH = 240;
constexpr int kWarmUpSteps = 300; // the fire is alight over most of the screen by then

SDL_Surface* screenLike() {
    const SDL_PixelFormat* f = SDL_GetVideoSurface()->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenW, kScreenH, f->BitsPerPixel, f->Rmask, f->Gmask,
                                f->Bmask, f->Amask);
}

// Plasma and bobs read the clock once a frame; it moves 17 ms a frame and
// steps over the multiples of 1000 at which the bob trails skip their frame.
Uint32 frameClock() {
    static Uint32 ms = 1;
    ms += 17;
    if (ms % 1000 == 0) ++ms;
    return ms;
}

void floorPass(benchmark::State& state, Sint32* field, SDL_Surface* screen) {
    for (auto _ : state) {
        if (field)
            for (int i = 0; i < kScreenW * kScreenH; ++i) field[i] = (field[i] + 1) & 255;
        for (int y = 0; y < kScreenH; ++y) {
            Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch);
            std::fill(row, row + kScreenW, Uint16(y));
        }
        benchmark::ClobberMemory();
    }
}

// ---- fire -------------------------------------------------------------------

std::unique_ptr<FireEffect> litFire(SDL_Surface* screen, bool oracleForm) {
    auto f = std::make_unique<FireEffect>();
    f->loadPalette(screen);
    f->setPreset(2);
    std::srand(1);
    for (int i = 0; i < kWarmUpSteps; ++i) oracleForm ? oracle::fireStep(*f) : f->step();
    return f;
}

void fireBench(benchmark::State& state, Form form) {
    FormScope scope(form);
    SDL_Surface* screen = screenLike();
    auto f = litFire(screen, form == Form::Oracle);
    for (auto _ : state) {
        form == Form::Oracle ? oracle::fireStep(*f) : f->step();
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(screen);
}

void fireFloor(benchmark::State& state) {
    SDL_Surface* screen = screenLike();
    auto f = std::make_unique<FireEffect>();
    floorPass(state, f->heat, screen);
    SDL_FreeSurface(screen);
}

// ---- plasma -----------------------------------------------------------------

void plasmaBench(benchmark::State& state, Form form) {
    FormScope scope(form);
    SDL_Surface* screen = screenLike();
    auto p = std::make_unique<PlasmaEffect>();
    p->initPalette(screen->format);
    p->initTable();
    gfxSetClockSource(&frameClock);
    for (auto _ : state) {
        for (int q = 0; q < 4; ++q) {
            const int x0 = q % 2 * 160, y0 = q / 2 * 120;
            form == Form::Oracle ? oracle::plasmaDraw(*p, screen, x0, y0) : p->draw(screen, x0, y0);
        }
        benchmark::ClobberMemory();
    }
    gfxSetClockSource(nullptr);
    SDL_FreeSurface(screen);
}

void plasmaFloor(benchmark::State& state) {
    SDL_Surface* screen = screenLike();
    floorPass(state, nullptr, screen);
    SDL_FreeSurface(screen);
}

// ---- bob trails -------------------------------------------------------------

void bobsBench(benchmark::State& state, Form form) {
    FormScope scope(form);
    SDL_Surface* screen = screenLike();
    auto t = std::make_unique<BobTrails>();
    if (!t->init(screen)) {
        state.SkipWithError("gfx/bob1.bmp did not load: build the assets target first");
        SDL_FreeSurface(screen);
        return;
    }
    gfxSetClockSource(&frameClock);
    for (int i = 0; i < kWarmUpSteps; ++i) t->draw(); // long trails behind both bobs
    for (auto _ : state) {
        form == Form::Oracle ? oracle::bobsDraw(*t) : t->draw();
        benchmark::ClobberMemory();
    }
    gfxSetClockSource(nullptr);
    for (Bob& b : t->bob) {
        SDL_FreeSurface(b.keyed);
        SDL_FreeSurface(b.raw);
    }
    SDL_FreeSurface(screen);
}

void bobsFloor(benchmark::State& state) {
    SDL_Surface* screen = screenLike();
    auto t = std::make_unique<BobTrails>();
    floorPass(state, t->age, screen);
    SDL_FreeSurface(screen);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(kScreenW, kScreenH, 16, SDL_SWSURFACE)) {
        std::fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        return 1;
    }
    if (chdir(DEMO_RUN_DIR) != 0) std::perror(DEMO_RUN_DIR); // the assets are read from here

    benchmark::RegisterBenchmark("fire/fast", fireBench, Form::Fast)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fire/plain", fireBench, Form::Plain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fire/oracle", fireBench, Form::Oracle)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fire/floor", fireFloor)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plasma/fast", plasmaBench, Form::Fast)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plasma/plain", plasmaBench, Form::Plain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plasma/oracle", plasmaBench, Form::Oracle)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plasma/floor", plasmaFloor)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bobs/fast", bobsBench, Form::Fast)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bobs/plain", bobsBench, Form::Plain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bobs/oracle", bobsBench, Form::Oracle)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bobs/floor", bobsFloor)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

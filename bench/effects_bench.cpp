// Per-frame cost of the fire, the plasma and the bob trails: fast form, plain oracle form and memory floor.
//
// Run: build-*/bench/effects_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// (each figure as mean, median, stddev, cv and min over the repetitions)
// Each "floor" does only the memory traffic its effect cannot avoid: writing
// the 320x240 16-bit screen and, for the fire and the bobs, reading and
// writing the 320x240 field. A plasma call draws all four quarter blocks.
// "fast" takes the best forms the processor has; "plain", "avx2" and
// "avx512" hold it to one level ("plain": no vector unit), skipped
// where the processor lacks it. The floor is built for every instruction set
// and runs the best one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "column_draw.h"
#include "effects_oracle.h"

namespace {

// Fast takes the best forms this processor has; Plain, Avx2 and Avx512 hold
// them to one level (skipped where the processor lacks it).
enum class Form { Fast, Plain, Avx2, Avx512, Oracle };

struct FormScope {
    bool usable = true;
    explicit FormScope(Form f) {
        const EffectsLevel level = f == Form::Plain  ? EffectsLevel::Plain
                                   : f == Form::Avx2 ? EffectsLevel::Avx2
                                                     : EffectsLevel::Avx512;
        usable = effectsBestLevel() >= level || f == Form::Fast || f == Form::Oracle;
        effectsCapLevel(level);
    }
    ~FormScope() { effectsCapLevel(EffectsLevel::Avx512); }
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

// The floor's traffic, compiled for each instruction set and run with the
// best this processor has, so that fast / floor compares like with like.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void floorTraffic(Sint32* field, SDL_Surface* screen) {
    if (field)
        for (int i = 0; i < kScreenW * kScreenH; ++i) field[i] = (field[i] + 1) & 255;
    for (int y = 0; y < kScreenH; ++y) {
        Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch);
        std::fill(row, row + kScreenW, Uint16(y));
    }
}

void floorPass(benchmark::State& state, Sint32* field, SDL_Surface* screen) {
    for (auto _ : state) {
        floorTraffic(field, screen);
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
    if (!scope.usable) {
        state.SkipWithError("this processor lacks that level");
        return;
    }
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
    if (!scope.usable) {
        state.SkipWithError("this processor lacks that level");
        return;
    }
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
    if (!scope.usable) {
        state.SkipWithError("this processor lacks that level");
        return;
    }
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
        if (form == Form::Oracle) oracle::bobsDraw(*t);
        else t->draw();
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

    struct Effect {
        const char* name;
        void (*bench)(benchmark::State&, Form);
        void (*floor)(benchmark::State&);
    };
    const Effect effects[] = {{"fire", fireBench, fireFloor}, {"plasma", plasmaBench, plasmaFloor},
                              {"bobs", bobsBench, bobsFloor}};
    const std::pair<const char*, Form> forms[] = {{"fast", Form::Fast},     {"plain", Form::Plain},
                                                  {"avx2", Form::Avx2},     {"avx512", Form::Avx512},
                                                  {"oracle", Form::Oracle}};
    // With repetitions, "min" beside the median: on a shared machine others'
    // load only ever adds time, so the fastest repetition is the steadiest figure.
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const Effect& e : effects) {
        for (const auto& [name, form] : forms)
            benchmark::RegisterBenchmark((std::string(e.name) + "/" + name).c_str(), e.bench, form)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string(e.name) + "/floor").c_str(), e.floor)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

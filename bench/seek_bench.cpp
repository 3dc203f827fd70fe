// Google Benchmark: what the player's jumps cost, the longest (to 140 s from the start) and a 5 s step forward.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "demo.h"
#include "show_control.h"

namespace {

void startDemo() {
    static bool started = false;
    if (started) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(DEMO_RUN_DIR) != 0) std::exit(3);
    demoStartup(false);
    started = true;
}

ShowHooks silent() {
    ShowHooks h;
    h.music = {[] {}, [] {}, [](double, bool) {}};
    return h;
}

// Home then to 140 s: every frame of the show drawn unseen, as a jump back from the end does.
void BM_SeekTo140sFromTheStart(benchmark::State& state) {
    startDemo();
    ShowControl control(silent());
    control.begin(0);
    control.togglePause();
    for (auto _ : state) {
        control.seekTo(0);
        control.seekTo(140000);
    }
    state.counters["frames"] = static_cast<double>(control.framesDrawnUnseen());
}
BENCHMARK(BM_SeekTo140sFromTheStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Right from an exact state: 300 frames forward.
void BM_SeekForward5s(benchmark::State& state) {
    startDemo();
    ShowControl control(silent());
    control.begin(0);
    control.togglePause();
    for (auto _ : state) {
        state.PauseTiming();
        control.seekTo(60000);
        state.ResumeTiming();
        control.seekBy(1);
    }
}
BENCHMARK(BM_SeekForward5s)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

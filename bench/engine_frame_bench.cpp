// Cost of one frame of the runtime: with 10 000 running tweens and 1 000 waiting routines, and
// idle (nothing running), where it must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/runtime.h"
#include "engine/tween/tween.h"

#include "allocation_counter.h"

namespace {

using namespace engine;

class Sleeper : public Component {
public:
    void Awake() override { StartRoutine(Wait()); }

private:
    Routine Wait() { co_await Seconds(1e9); }
};

void BM_FrameWith10kTweensAnd1kRoutines(benchmark::State& state) {
    Runtime rt;
    Tweener& tweens = rt.GetSystem<Tweener>();
    GameObject* board = rt.CreateObject("Board");
    for (int i = 0; i < 10000; ++i) {
        GameObject* tile = board->CreateChild("Tile");
        // Long tweens, so every frame of the measurement moves all of them.
        tweens.MoveLocal(tile, {float(i % 100), float(i / 100)}, 1e6f);
    }
    GameObject* waiters = rt.CreateObject("Waiters");
    for (int i = 0; i < 1000; ++i)
        waiters->CreateChild("Waiter")->AddComponent<Sleeper>();
    rt.Tick(1.0 / 60.0);
    for (auto _ : state)
        rt.Tick(1.0 / 60.0);
    state.counters["tweens"] = double(tweens.ActiveCount());
    state.counters["routines"] = double(rt.Routines().RunningCount());
}
BENCHMARK(BM_FrameWith10kTweensAnd1kRoutines)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_IdleFrame(benchmark::State& state) {
    Runtime rt;
    rt.GetSystem<Tweener>();
    GameObject* screen = rt.CreateObject("Screen");
    for (int i = 0; i < 300; ++i)
        screen->CreateChild("Widget");
    for (int i = 0; i < 10; ++i)
        rt.Tick(1.0 / 60.0);  // let scratch buffers reach their size
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        rt.Tick(1.0 / 60.0);
        frames++;
    }
    state.counters["allocations_per_frame"] =
        double(gAllocations.load() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

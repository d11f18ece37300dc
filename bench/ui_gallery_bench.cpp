// Cost of the widget gallery: an idle frame (which must allocate nothing), a tap routed through
// hit testing, and a keyboard focus step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/runtime.h"
#include "engine/demo/gallery.h"
#include "engine/ui/ui_input.h"

#include "allocation_counter.h"

namespace {

using namespace engine;

void Boot(Runtime& rt) {
    rt.SetScreenSize({1080, 1920});
    RegisterGalleryScene(rt);
    rt.GetSystem<UiInput>();
    rt.LoadSceneNow("Gallery");
    for (int i = 0; i < 10; ++i)
        rt.Tick(1.0 / 60.0);  // let scratch buffers reach their size
}

void BM_GalleryIdleFrame(benchmark::State& state) {
    Runtime rt;
    Boot(rt);
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        rt.Tick(1.0 / 60.0);
        frames++;
    }
    state.counters["allocations_per_frame"] =
        double(gAllocations.load() - before) / double(frames ? frames : 1);
    state.counters["busy"] = rt.IsBusy() ? 1 : 0;
}
BENCHMARK(BM_GalleryIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_GalleryTapOnCard(benchmark::State& state) {
    Runtime rt;
    Boot(rt);
    UiInput& input = rt.GetSystem<UiInput>();
    // A tap on the type card's blank area: the deepest walk, ending on a target that swallows.
    const Vec2 p{300, 120};
    for (auto _ : state) {
        input.PointerDown(p);
        input.PointerUp(p);
    }
}
BENCHMARK(BM_GalleryTapOnCard)->Unit(benchmark::kMicrosecond);

void BM_GalleryTabStep(benchmark::State& state) {
    Runtime rt;
    Boot(rt);
    UiInput& input = rt.GetSystem<UiInput>();
    for (auto _ : state)
        input.KeyDown(Key::Tab, false);
}
BENCHMARK(BM_GalleryTabStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

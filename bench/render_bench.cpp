// Drawing costs of the game's screens on SDL's software renderer, off-screen, in a 540x960 window,
// as ratios to the floor: one full-window textured blit per frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/render/render_layer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

struct Figure {
    double median = 0;
    double p99 = 0;
};
using Figures = std::map<std::string, Figure>;

Figure Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

const char* kKinds[] = {"🍎", "🍡", "🥕",   "🌙",    "⭐", "❤️", "🍇", "🦴",
                        "🍬", "🍉", "☁️", "🥦", "🐬", "🍦",      "🍪"};

GameObject* Box(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size) {
    GameObject* o = parent->CreateChild(name);
    o->SetAnchor({0, 1});
    o->SetAnchoredPosition({centre.x, -centre.y});
    o->SetSize(size);
    return o;
}

// The game screen's load: a pile of 300 tiles cached as the board, a HUD of 40 widgets cached
// as panels, a timeline bar and a layer of flying tiles drawn each frame.
struct GameScreen {
    GameObject* flying = nullptr;
    GameObject* board = nullptr;
    Image* timeline = nullptr;

    void Build(Runtime& rt) {
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* back = canvas->CreateChild("Background");
        back->StretchToParent();
        back->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x8fd3ff);
        sky.bottom = Color::Hex(0xffe1f0);
        back->AddComponent<Image>(Sprite::Shape(sky));

        board = Box(canvas, "Board", {540, 900}, {1000, 1100});
        board->SetAnchor({0, 1});
        board->AddComponent<RenderLayer>();
        ShapeStyle face;
        face.cornerRadius = 20;
        face.top = Color::Hex(0xfffaf0);
        face.bottom = Color::Hex(0xf1e3c8);
        face.borderWidth = 4;
        face.border = Color::Hex(0xd9c49c);
        face.shadowBlur = 8;
        for (int i = 0; i < 300; ++i) {
            const int layer = i / 50, slot = i % 50;
            const float x = 90.0f + float(slot % 7) * 135.0f + float(layer % 2) * 60.0f;
            const float y = 90.0f + float(slot / 7) * 140.0f + float(layer) * 12.0f;
            GameObject* tile = Box(board, "Tile" + std::to_string(i), {x, y}, {200, 220});
            tile->AddComponent<Image>(Sprite::Shape(face));
            GameObject* pic = tile->CreateChild("Face");
            pic->SetSize({150, 141});
            pic->AddComponent<Image>(Sprite::Emoji(kKinds[i % 15]));
        }

        GameObject* hud = Box(canvas, "Hud", {540, 0}, {1080, 10});
        hud->AddComponent<RenderLayer>();
        ShapeStyle button;
        button.cornerRadius = 30;
        button.top = Color::Hex(0x7bed9f);
        button.bottom = Color::Hex(0x2ed573);
        button.shadowBlur = 6;
        for (int i = 0; i < 20; ++i) {
            const float x = 70.0f + float(i % 10) * 105.0f;
            const float y = i < 10 ? 110.0f : 1700.0f + float(i / 10) * 60.0f;
            Box(hud, "Button" + std::to_string(i), {x, y}, {96, 96})
                ->AddComponent<Image>(Sprite::Shape(button));
            auto* label = Box(hud, "Label" + std::to_string(i), {x, y + 70}, {100, 40})
                              ->AddComponent<Text>(std::to_string(i * 7), 34.0f);
            label->SetOutlineWidth(i % 2 ? 3.0f : 0.0f);
        }

        ShapeStyle bar;
        bar.cornerRadius = 20;
        bar.top = Color::Hex(0xffd54a);
        bar.bottom = Color::Hex(0xff9f43);
        timeline =
            Box(canvas, "Timeline", {540, 200}, {900, 40})->AddComponent<Image>(Sprite::Shape(bar));
        timeline->SetFillMethod(FillMethod::Horizontal);
        flying = canvas->CreateChild("Flying");
        flying->StretchToParent();
    }

    // Takes three tiles off the pile and keeps them, and the timeline, moving.
    void StartMotion(Runtime& rt) {
        for (int i = 0; i < 3; ++i)
            board->Child(size_t(299 - i))->SetParent(flying, true);
        Keep(rt);
    }
    void Keep(Runtime& rt) {
        Tweener& tweens = rt.GetSystem<Tweener>();
        for (size_t i = 0; i < flying->ChildCount(); ++i) {
            GameObject* tile = flying->Child(i);
            if (tweens.IsTweening(tile))
                continue;
            const bool out = tile->WorldPosition().y > 300;
            tweens.MoveWorld(tile, out ? Vec2{80.0f + float(i) * 90.0f, 60} : Vec2{270, 600}, 0.4f);
        }
        if (!tweens.IsTweening(&timeline->Object())) {
            timeline->SetFillAmount(1.0f);
            tweens.FillTo(timeline, 0.0f, 2.0f, Ease::Linear);
        }
    }
};

struct Bench {
    Runtime runtime;
    std::unique_ptr<SdlBackend> backend;
    GameScreen screen;

    bool Open() {
        SdlBackendOptions options;
        options.headless = true;
        options.width = 540;
        options.height = 960;
        std::string error;
        backend = SdlBackend::Create(runtime, options, &error);
        if (!backend)
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return backend != nullptr;
    }
};

// Times each iteration of `frame` and records the median and p99 under `name`.
template <typename Frame>
void Measure(benchmark::State& state, Figures& figures, const std::string& name, Frame frame) {
    std::vector<double> ms;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const Figure f = Summarise(ms);
    figures[name] = f;
    state.counters["median_ms"] = f.median;
    state.counters["p99_ms"] = f.p99;
}

double IdleCpuPercent(double seconds) {
    Bench b;
    if (!b.Open())
        return -1;
    b.screen.Build(b.runtime);
    GameObject* quitter = b.runtime.CreateObject("Quitter");
    struct Quit : Component {
        double after = 10;
        void Start() override { StartRoutine(Run()); }
        Routine Run() {
            co_await Seconds(after);
            GetRuntime().Quit();
        }
    };
    quitter->AddComponent<Quit>()->after = seconds;
    // Settle first: the first frames draw the layers once.
    for (int i = 0; i < 3; ++i) {
        b.runtime.Tick(1.0 / 60.0);
        b.backend->Present(b.runtime);
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const Clock::time_point t0 = Clock::now();
    RunFrameLoop(b.runtime, *b.backend);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    const double cpu =
        secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
    std::printf("idle run: %lld frames, %ld presented, %.3f s cpu over %.3f s\n",
                (long long)b.runtime.Clock().frameCount, b.backend->Presented(), cpu, wall);
    return wall > 0 ? 100.0 * cpu / wall : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Logger::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    Figures figures;
    Bench bench;
    if (!bench.Open())
        return 1;
    bench.screen.Build(bench.runtime);
    Runtime& rt = bench.runtime;
    SdlBackend& backend = *bench.backend;

    // The floor: the same window showing nothing but one full-window cached layer.
    auto floorScene = std::make_unique<Bench>();
    if (!floorScene->Open())
        return 1;
    {
        GameObject* canvas = floorScene->runtime.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* plate = canvas->CreateChild("Plate");
        plate->StretchToParent();
        plate->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x8fd3ff, 0.9f);
        sky.bottom = Color::Hex(0xffe1f0, 0.9f);
        plate->AddComponent<Image>(Sprite::Shape(sky));
    }
    benchmark::RegisterBenchmark("Floor/FullWindowBlit",
                                 [&](benchmark::State& s) {
                                     Bench& f = *floorScene;
                                     f.runtime.Tick(1.0 / 60.0);
                                     f.backend->Present(f.runtime);
                                     Measure(s, figures, "floor", [&] {
                                         f.runtime.Tick(1.0 / 60.0);
                                         f.backend->Invalidate();
                                         f.backend->Present(f.runtime);
                                     });
                                 })
        ->Iterations(400)
        ->UseRealTime();

    benchmark::RegisterBenchmark("Game/AtRest/Recompose",
                                 [&](benchmark::State& s) {
                                     rt.Tick(1.0 / 60.0);
                                     backend.Present(rt);
                                     Measure(s, figures, "at rest, re-composed", [&] {
                                         rt.Tick(1.0 / 60.0);
                                         backend.Invalidate();
                                         backend.Present(rt);
                                     });
                                 })
        ->Iterations(400)
        ->UseRealTime();

    benchmark::RegisterBenchmark("Game/AtRest/Unchanged",
                                 [&](benchmark::State& s) {
                                     Measure(s, figures, "at rest, unchanged (not drawn)", [&] {
                                         rt.Tick(1.0 / 60.0);
                                         backend.Present(rt);
                                     });
                                 })
        ->Iterations(400)
        ->UseRealTime();

    benchmark::RegisterBenchmark("Game/Moving",
                                 [&](benchmark::State& s) {
                                     bench.screen.StartMotion(rt);
                                     rt.Tick(1.0 / 60.0);
                                     backend.Present(rt);
                                     Measure(s, figures, "3 tiles fly, timeline drains", [&] {
                                         bench.screen.Keep(rt);
                                         rt.Tick(1.0 / 60.0);
                                         backend.Present(rt);
                                     });
                                 })
        ->Iterations(400)
        ->UseRealTime();

    benchmark::RegisterBenchmark("Startup/FirstFrame",
                                 [&](benchmark::State& s) {
                                     Measure(s, figures, "start-up to first frame", [&] {
                                         Bench fresh;
                                         if (!fresh.Open())
                                             return;
                                         fresh.screen.Build(fresh.runtime);
                                         fresh.runtime.Tick(0);
                                         fresh.backend->Present(fresh.runtime);
                                     });
                                 })
        ->Iterations(10)
        ->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();

    const char* env = std::getenv("TILETRAY_IDLE_SECONDS");
    const double idleSeconds = env ? std::atof(env) : 10.0;
    const double idle = IdleCpuPercent(idleSeconds);

    const double floor = figures["floor"].median;
    std::printf("\nsoftware renderer, off-screen, 540x960, frame times in ms\n");
    std::printf("%-34s %8s %8s %9s %8s\n", "", "median", "p99", "x floor", "target");
    auto row = [&](const std::string& name, const char* target) {
        const Figure& f = figures[name];
        std::printf("%-34s %8.3f %8.3f %9.2f %8s\n", name.c_str(), f.median, f.p99,
                    floor > 0 ? f.median / floor : 0.0, target);
    };
    row("floor", "1");
    row("at rest, re-composed", "<= 2");
    row("at rest, unchanged (not drawn)", "<= 2");
    row("3 tiles fly, timeline drains", "<= 3");
    const Figure& start = figures["start-up to first frame"];
    std::printf("%-34s %8.3f %8.3f %9s %8s\n", "start-up to first frame", start.median, start.p99,
                "-", "< 300");
    std::printf(
        "idle CPU over a %.0f s frame-loop run (getrusage user+sys / wall): %.2f%% of one "
        "core (target < 1%%)\n",
        idleSeconds, idle);
    benchmark::Shutdown();
    return 0;
}

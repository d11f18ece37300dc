// The level map of the home screen at 100 and 300 levels, on SDL's software renderer off-screen
// at 540x960: how long opening it takes (making its buttons, then the frames of its entrance),
// and the frames of a page turn and of a drag across the pages. A frame has 16.7 ms at 60 fps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes.h"
#include "common/game_mode.h"
#include "common/game_services.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_input.h"
#include "home/home_controller.h"
#include "home/home_model.h"
#include "home/home_view.h"
#include "home/level_select.h"
#include "platform/fake/fake_platform.h"
#include "player/player_service.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The real home scene of a player past the tutorial, drawn by the software renderer.
struct Screen {
    platform::FakePlatform fake;
    engine::Runtime runtime;
    std::unique_ptr<engine::SdlBackend> backend;

    // The home scene built afresh, as when a game returns to it, and its pictures made.
    void FreshHome() {
        runtime.LoadScene("Home");
        for (int i = 0; i < 30 || backend->Renderer().Preparing(); ++i)
            Frame();
    }
    bool Open() {
        engine::Logger::SetStderr(false);
        engine::SdlBackendOptions options;
        options.renderer = engine::RendererChoice::Software;
        options.headless = true;
        options.width = 540;
        options.height = 960;
        std::string error;
        backend = engine::SdlBackend::Create(runtime, options, &error);
        if (!backend) {
            std::fprintf(stderr, "map_bench: %s\n", error.c_str());
            return false;
        }
        // Past the tutorial, so the map's button shows; the first day, so no gift pops up.
        fake.preferences.SetInt("gm", int(game::GameMode::Adventure));
        fake.Install(runtime);
        game::RegisterScenes(runtime);
        if (!runtime.LoadSceneNow("Scenes/Entry"))
            return false;
        // The home screen's pictures are made over its first idle frames; a player opens the
        // map later than that.
        for (int i = 0; i < 30 || backend->Renderer().Preparing(); ++i)
            Frame();
        return Controller() != nullptr;
    }
    void Frame() {
        runtime.Tick(1.0 / 60.0);
        backend->Present(runtime);
    }
    double TimedFrame() {
        const Clock::time_point t0 = Clock::now();
        Frame();
        return Ms(t0);
    }
    engine::GameObject* Home() { return runtime.Find("Home"); }
    game::HomeController* Controller() {
        engine::GameObject* home = Home();
        return home ? home->GetComponent<game::HomeController>() : nullptr;
    }
    game::LevelSelect* Map() {
        return runtime.Find("Home")->GetComponent<game::HomeView>()->GetLevelSelect();
    }
    // A synthetic adventure of `levels` levels with all but the last fifty won, the next one
    // highlighted: the map then opens far from its first page.
    void UseLevels(int levels) {
        auto* model = Home()->GetComponent<game::HomeModel>();
        model->totalLevelNormal = levels;
        const int won = std::max(0, levels - 50);
        model->lstSaveStar.assign(size_t(won), 0);
        for (int i = 0; i < won; ++i)
            model->lstSaveStar[size_t(i)] = uint8_t(1 + i % 3);
        game::GameServices::Find(runtime)->GetService<game::PlayerService>()->SetHighestLevel(won);
        Controller()->TotalStarsOnMap();
    }
    void Close() {
        Controller()->ClosePopups();
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    void Shutdown() { runtime.Shutdown(); }
};

struct Frames {
    std::vector<double> ms;
    void Add(double v) { ms.push_back(v); }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

std::map<std::string, Frames> gBuild;
std::map<std::string, Frames> gFrames;

// Opening the map: HomeController::ButtonSelectLevel (entries and buttons made), then the frames
// of its entrance. The iteration's time is the call and the first frame, what the tap costs
// before the player sees the map. The first opening in a home scene makes every button; a later
// one reuses them.
void BM_MapOpen(benchmark::State& state, Screen& screen, bool first) {
    const int levels = int(state.range(0));
    const std::string name = (first ? "first open " : "reopen ") + std::to_string(levels);
    double made = 0;
    double textures = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            screen.FreshHome();
            screen.UseLevels(levels);
            state.ResumeTiming();
        } else {
            screen.UseLevels(levels);
            screen.Close();
        }
        const uint64_t texturesBefore = screen.backend->Renderer().TexturesMade();
        const Clock::time_point t0 = Clock::now();
        screen.Controller()->ButtonSelectLevel();
        const double build = Ms(t0);
        gBuild[name].Add(build);
        made += double(screen.Map()->itemMapTemplate->CreatedCount());
        const double firstFrame = screen.TimedFrame();
        gFrames[name].Add(firstFrame);
        for (int i = 0; i < 10; ++i)
            gFrames[name].Add(screen.TimedFrame());
        textures += double(screen.backend->Renderer().TexturesMade() - texturesBefore);
        state.SetIterationTime((build + firstFrame) / 1000.0);
    }
    state.counters["buttons"] = double(screen.Map()->Buttons().size());
    // Buttons the scene's pool has made by the end of each opening.
    state.counters["made"] = made / double(state.iterations());
    // Pictures the renderer made over the opening's frames, and what its cache holds after.
    state.counters["pictures"] = textures / double(state.iterations());
    state.counters["cache_kb"] = double(screen.backend->Renderer().CachedTextureBytes()) / 1024.0;
}

// One page turn by the arrow, to the neighbour and back, every frame of the slide timed; the
// iteration's time is its slowest frame.
void BM_MapPageTurn(benchmark::State& state, Screen& screen) {
    const int levels = int(state.range(0));
    const std::string name = "page turn " + std::to_string(levels);
    screen.UseLevels(levels);
    screen.Close();
    screen.Controller()->ButtonSelectLevel();
    for (int i = 0; i < 30; ++i)
        screen.Frame();
    engine::PageScroll* pages = screen.Map()->pages;
    int step = 1;
    for (auto _ : state) {
        if (pages->CurrentPage() + step < 0 || pages->CurrentPage() + step >= pages->pageCount)
            step = -step;
        pages->ChangePage(pages->CurrentPage() + step);
        double worst = 0;
        for (int i = 0; i < 24; ++i) {
            const double ms = screen.TimedFrame();
            gFrames[name].Add(ms);
            worst = std::max(worst, ms);
        }
        state.SetIterationTime(worst / 1000.0);
    }
    state.counters["cache_kb"] = double(screen.backend->Renderer().CachedTextureBytes()) / 1024.0;
}

// A finger dragging the grid sideways across a page and a half, 24 pixels a frame, then letting
// go; the iteration's time is its slowest frame.
void BM_MapDrag(benchmark::State& state, Screen& screen) {
    const int levels = int(state.range(0));
    const std::string name = "drag " + std::to_string(levels);
    screen.UseLevels(levels);
    screen.Close();
    screen.Controller()->ButtonSelectLevel();
    for (int i = 0; i < 30; ++i)
        screen.Frame();
    engine::UiInput& input = screen.runtime.GetSystem<engine::UiInput>();
    const engine::Rect grid = screen.Map()->pages->Object().WorldRect();
    const engine::Vec2 centre{grid.x + grid.width * 0.5f, grid.y + grid.height * 0.5f};
    float direction = 1;
    for (auto _ : state) {
        // Back towards the first page at the last one.
        engine::PageScroll* pages = screen.Map()->pages;
        if (pages->CurrentPage() + 2 >= pages->pageCount)
            direction = 1;
        if (pages->CurrentPage() < 2)
            direction = -1;
        double worst = 0;
        input.PointerDown(centre);
        for (int i = 1; i <= 18; ++i) {
            input.PointerMove({centre.x + direction * 24.0f * float(i), centre.y});
            const double ms = screen.TimedFrame();
            gFrames[name].Add(ms);
            worst = std::max(worst, ms);
        }
        input.PointerUp({centre.x + direction * 24.0f * 18.0f, centre.y});
        for (int i = 0; i < 24; ++i) {
            const double ms = screen.TimedFrame();
            gFrames[name].Add(ms);
            worst = std::max(worst, ms);
        }
        state.SetIterationTime(worst / 1000.0);
    }
    state.counters["cache_kb"] = double(screen.backend->Renderer().CachedTextureBytes()) / 1024.0;
}

void Print(const char* label, std::map<std::string, Frames>& all) {
    std::printf("%-16s %8s %8s %8s %8s\n", label, "median", "p99", "max", "count");
    for (auto& [name, frames] : all) {
        std::vector<double>& ms = frames.ms;
        std::sort(ms.begin(), ms.end());
        if (ms.empty())
            continue;
        std::printf("%-16s %8.3f %8.3f %8.3f %8zu\n", name.c_str(), ms[ms.size() / 2],
                    ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))], ms.back(),
                    ms.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Screen screen;
    if (!screen.Open())
        return 1;
    for (int levels : {100, 300}) {
        const std::string n = std::to_string(levels);
        for (bool first : {true, false}) {
            benchmark::RegisterBenchmark(
                ((first ? "MapFirstOpen/" : "MapReopen/") + n).c_str(),
                [&screen, first](benchmark::State& s) { BM_MapOpen(s, screen, first); })
                ->Arg(levels)
                ->Iterations(20)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("MapPageTurn/" + n).c_str(),
                                     [&screen](benchmark::State& s) { BM_MapPageTurn(s, screen); })
            ->Arg(levels)
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("MapDrag/" + n).c_str(),
                                     [&screen](benchmark::State& s) { BM_MapDrag(s, screen); })
            ->Arg(levels)
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nlevel map, software renderer, 540x960, ms (a frame has 16.7)\n");
    Print("build (the call)", gBuild);
    Print("frames", gFrames);
    benchmark::Shutdown();
    screen.Shutdown();
    return 0;
}

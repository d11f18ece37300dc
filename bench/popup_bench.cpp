// Frame times of the game screen on SDL's software renderer, off-screen at 540x960, while each
// popup pops in: the 0.1 s entrance must fit in 60 fps frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes.h"
#include "app/ui_popups.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game_screen/game_view.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene_builder.h"
#include "platform/fake/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The real game scene at an adventure level of the shipped pack, drawn by the software renderer.
struct Screen {
    platform::FakePlatform fake;
    engine::Runtime runtime;
    std::unique_ptr<engine::SdlBackend> backend;

    bool Open() {
        engine::Log::SetStderr(false);
        engine::SdlBackendOptions options;
        options.renderer = engine::RendererChoice::Software;
        options.headless = true;
        options.width = 540;
        options.height = 960;
        std::string error;
        backend = engine::SdlBackend::Create(runtime, options, &error);
        if (!backend) {
            std::fprintf(stderr, "popup_bench: %s\n", error.c_str());
            return false;
        }
        fake.Install(runtime);
        game::RegisterScenes(runtime);
        if (!runtime.LoadSceneNow("Scenes/Entry"))
            return false;
        Frame();
        game::LaunchGame(runtime, game::GameMode::Adventure, 40, "");
        for (int i = 0; i < 30; ++i)
            Frame();
        return View() != nullptr;
    }
    void Frame() {
        runtime.Tick(1.0 / 60.0);
        backend->Present(runtime);
    }
    game::GameView* View() {
        engine::GameObject* root = runtime.Find("Game");
        auto* c = root ? root->GetComponent<game::GameController>() : nullptr;
        return c ? c->view : nullptr;
    }
    void Shutdown() { runtime.Shutdown(); }
};

std::map<std::string, std::vector<double>> gFrames;

void BM_PopIn(benchmark::State& state, Screen& screen, game::UIPopups popup, std::string name) {
    std::vector<double>& ms = gFrames[name];
    for (auto _ : state) {
        game::GameView* view = screen.View();
        view->OpenPopup(game::UIPopups::Game);
        screen.Frame();
        // The entrance and the frame after it.
        const Clock::time_point open = Clock::now();
        view->OpenPopup(popup);
        double first = 0;
        for (int frame = 0; frame < 8; ++frame) {
            const Clock::time_point t0 = frame == 0 ? open : Clock::now();
            screen.Frame();
            const double spent =
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            ms.push_back(spent);
            first = std::max(first, spent);
        }
        state.SetIterationTime(first / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Screen screen;
    if (!screen.Open())
        return 1;
    const std::pair<game::UIPopups, const char*> popups[] = {
        {game::UIPopups::Settings, "settings"}, {game::UIPopups::Quit, "quit"},
        {game::UIPopups::Booster, "get-more"},  {game::UIPopups::Cleared, "result"},
        {game::UIPopups::Revive, "revive"},     {game::UIPopups::Username, "name entry"},
    };
    for (const auto& [popup, name] : popups) {
        benchmark::RegisterBenchmark((std::string("PopIn/") + name).c_str(),
                                     [&screen, popup = popup, name = std::string(name)](
                                         benchmark::State& s) { BM_PopIn(s, screen, popup, name); })
            ->Iterations(30)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nframes while a popup pops in, software renderer, 540x960, ms (budget 16.7)\n");
    std::printf("%-12s %8s %8s %8s\n", "popup", "median", "p99", "max");
    for (auto& [name, ms] : gFrames) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty())
            continue;
        std::printf("%-12s %8.3f %8.3f %8.3f\n", name.c_str(), ms[ms.size() / 2],
                    ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))], ms.back());
    }
    benchmark::Shutdown();
    screen.Shutdown();
    return 0;
}

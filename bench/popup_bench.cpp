// Frame times of the game screen on SDL's software renderer, off-screen at 540x960, while each
// popup pops in: the 0.1 s entrance must fit in 60 fps frames, the first opening of each popup
// in the scene as well as the later ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes.h"
#include "common/ui_popups.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/game_view.h"
#include "platform/fake/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The real game scene at an adventure level of the shipped pack, drawn by the software renderer.
struct Screen {
    platform::FakePlatform fake;
    engine::Runtime runtime;
    std::unique_ptr<engine::SdlBackend> backend;
    // Frames after the scene's first one that still made pictures ahead, and every frame's time.
    int prepareFrames = 0;
    std::vector<double> startFrames;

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
            std::fprintf(stderr, "popup_bench: %s\n", error.c_str());
            return false;
        }
        fake.Install(runtime);
        game::RegisterScenes(runtime);
        if (!runtime.LoadSceneNow("Scenes/Entry"))
            return false;
        Frame();
        game::LaunchGame(runtime, game::GameMode::Adventure, 40, "");
        // The scene's pictures are made over its first idle frames; a player opens a popup
        // later than that.
        for (int i = 0; i < 30 || backend->Renderer().Preparing(); ++i) {
            if (backend->Renderer().Preparing())
                prepareFrames = i + 1;
            const Clock::time_point t0 = Clock::now();
            Frame();
            startFrames.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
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

// Frame times of each popup's first opening in the scene, and of its later ones.
std::map<std::string, std::vector<double>> gFirst;
std::map<std::string, std::vector<double>> gLater;

void BM_PopIn(benchmark::State& state, Screen& screen, game::UIPopups popup, std::string name) {
    for (auto _ : state) {
        std::vector<double>& ms = gFirst.count(name) == 0 ? gFirst[name] : gLater[name];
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
    const double firstFrame = screen.startFrames.front();
    std::sort(screen.startFrames.begin() + 1, screen.startFrames.end());
    std::printf(
        "scene start: first frame %.3f; pictures made ahead over the next %d frames; "
        "frames 2 to %zu: median %.3f, max %.3f\n",
        firstFrame, screen.prepareFrames, screen.startFrames.size(),
        screen.startFrames[screen.startFrames.size() / 2], screen.startFrames.back());
    std::printf("%-12s %8s %8s %8s   %8s %8s %8s\n", "", "first", "", "", "later", "", "");
    std::printf("%-12s %8s %8s %8s   %8s %8s %8s\n", "popup", "median", "p99", "max", "median",
                "p99", "max");
    auto stats = [](std::vector<double>& ms) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) {
            std::printf("   %8s %8s %8s", "-", "-", "-");
            return;
        }
        std::printf("   %8.3f %8.3f %8.3f", ms[ms.size() / 2],
                    ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))], ms.back());
    };
    std::vector<double> allFirst, allLater;
    for (auto& [name, first] : gFirst) {
        std::vector<double>& later = gLater[name];
        allFirst.insert(allFirst.end(), first.begin(), first.end());
        allLater.insert(allLater.end(), later.begin(), later.end());
        std::printf("%-9s", name.c_str());
        stats(first);
        stats(later);
        std::printf("\n");
    }
    std::printf("%-9s", "all");
    stats(allFirst);
    stats(allLater);
    std::printf("\n");
    benchmark::Shutdown();
    screen.Shutdown();
    return 0;
}

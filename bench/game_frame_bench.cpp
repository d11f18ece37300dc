// A frame of the real game screen at rest, at 150 to 1200 cards, on SDL's software renderer in an
// off-screen 1053x1872 window: the objects' update, the draw list and the renderer's look at it,
// in a frame that draws nothing because nothing changed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/scenes.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/logger.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene_builder.h"
#include "levels/generator.h"
#include "levels/level_asset.h"
#include "platform/fake/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// One pile shape at every size, so the sizes differ only in their cards.
std::string LevelFile(int cards) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tiletray_bench_frame_" + std::to_string(cards) + ".json"))
                                 .string();
    levels::GenerateResult made = levels::GenerateLevel({"castle", 1, cards, 0});
    if (!made.level || int(made.level->Nodes.size()) != cards)
        return {};
    game::SaveLevelFile(*made.level, file);
    return file;
}

struct Screen {
    platform::FakePlatform fake;
    engine::Runtime runtime;
    std::unique_ptr<engine::SdlBackend> backend;

    // The scene goes first, as services call into the platform while they are torn down.
    ~Screen() { runtime.Shutdown(); }

    bool Open(const std::string& level, std::string* error) {
        engine::Logger::SetStderr(false);
        fake.Install(runtime);
        engine::SdlBackendOptions options;
        options.headless = true;
        options.width = 1053;
        options.height = 1872;
        backend = engine::SdlBackend::Create(runtime, options, error);
        if (!backend)
            return false;
        game::RegisterScenes(runtime);
        if (!runtime.LoadSceneNow("Scenes/Entry")) {
            *error = "no entry scene";
            return false;
        }
        runtime.Tick(0);
        game::LaunchGame(runtime, game::GameMode::Rank, 0, level);
        // Until the scene has opened, its pictures are made and nothing moves any more.
        for (int i = 0; i < 1200; ++i) {
            Frame();
            if (i > 10 && !backend->Renderer().Preparing() && runtime.SecondsUntilNextDue() > 0)
                return true;
        }
        *error = "the game screen never came to rest";
        return false;
    }
    void Frame() {
        runtime.Tick(1.0 / 60.0);
        backend->Present(runtime);
    }
};

// One open screen per size, kept across the repetitions: opening 1200 cards takes seconds.
std::map<int, std::unique_ptr<Screen>> gScreens;

void BM_UnchangedGameFrame(benchmark::State& state) {
    const int cards = int(state.range(0));
    std::unique_ptr<Screen>& screen = gScreens[cards];
    if (!screen) {
        const std::string level = LevelFile(cards);
        if (level.empty()) {
            state.SkipWithError("no level of that size could be made");
            return;
        }
        screen = std::make_unique<Screen>();
        std::string error;
        if (!screen->Open(level, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    engine::GameObject* game = screen->runtime.Find("Game");
    auto* controller = game ? game->GetComponent<game::GameController>() : nullptr;
    if (!controller || !controller->Rules() ||
        controller->Rules()->GetBoard().CardsOnBoard() != cards) {
        state.SkipWithError("the level did not open");
        return;
    }
    const long presented = screen->backend->Presented();
    for (auto _ : state)
        screen->Frame();
    // Frames that were drawn after all: the figure is then not that of an unchanged frame.
    state.counters["drawn"] = double(screen->backend->Presented() - presented);
}
BENCHMARK(BM_UnchangedGameFrame)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gScreens.clear();
    return 0;
}

// The game's own costs on a 300-card level: opening it (read, validate, deal, lay out), one tap
// with its tray hand-off, and the per-frame score bar, which must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/scenes.h"
#include "audio/clip_library.h"
#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "game_screen/game_view.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_scene_builder.h"
#include "levels/generator.h"
#include "platform/fake/fake_platform.h"

#include "allocation_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 300-card layered pile written to a temporary file.
std::string LevelFile() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "tiletray_bench_300.json").string();
        for (const char* shape : {"square", "bridge", "pyramid", "diamond", "twins"}) {
            levels::GenerateResult made = levels::GenerateLevel({shape, 7, 300, 0});
            if (made.level && made.level->Nodes.size() == 300) {
                game::SaveLevelFile(*made.level, file);
                return file;
            }
        }
        return std::string();
    }();
    return path;
}

// The game scene on the fake platform, at the 300-card level with 15 kinds (a ranked level).
struct Game {
    platform::FakePlatform fake;
    engine::TestDriver driver;

    Game() {
        engine::Logger::SetStderr(false);
        fake.Install(driver.GetRuntime());
        game::RegisterScenes(driver.GetRuntime());
        driver.Boot("Scenes/Entry");
        driver.Frames(1);
        Open();
    }
    void Open() {
        game::LaunchGame(driver.GetRuntime(), game::GameMode::Rank, 0, LevelFile());
        driver.Frames(2);
    }
    game::GameController& Controller() {
        return *driver.Find("Game")->GetComponent<game::GameController>();
    }
};

void BM_OpenLevel300(benchmark::State& state) {
    Game g;
    if (LevelFile().empty()) {
        state.SkipWithError("no 300-card level could be made");
        return;
    }
    for (auto _ : state) {
        game::GameController& c = g.Controller();
        game::Cards& board = *c.cards;
        for (size_t i = 0; i < board.Object().ChildCount(); ++i)
            board.Object().Child(i)->Destroy();
        board.lstCard.clear();
        g.driver.Frames(1);
        const auto start = Clock::now();
        c.LoadLevel(0);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (board.lstCard.size() != 300) {
            state.SkipWithError("the level did not open");
            return;
        }
    }
}
BENCHMARK(BM_OpenLevel300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_TapOn300Board(benchmark::State& state) {
    Game g;
    engine::Random pick(5);
    for (auto _ : state) {
        game::GameController& c = g.Controller();
        game::Cards& board = *c.cards;
        if (c.isGameOver || board.root->Childrens.size() < 8 || board.lstCard.size() < 150) {
            g.Open();
            continue;
        }
        if (c.listCardOnTheTray.size() >= 5)
            c.ToolRemove();
        const auto& free = board.root->Childrens;
        game::Card* card = board.map[size_t(free[size_t(pick.Range(0, int(free.size())))]->Id)];
        const auto start = Clock::now();
        card->button->Click();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        g.driver.Frames(1);
    }
}
BENCHMARK(BM_TapOn300Board)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ScoreBarFrame(benchmark::State& state) {
    Game g;
    game::GameScene& hud = *g.Controller().view->gameScene;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        hud.currentfill = 0.0f;
        hud.targetfill = 1.0f;
        const long before = gAllocations.load();
        for (int i = 0; i < 200; ++i)
            hud.Update();
        allocations += gAllocations.load() - before;
        frames += 200;
    }
    state.counters["allocations_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["allocations"] = double(allocations);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_ScoreBarFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The game's own costs: opening a level of 150 to 1200 cards (read, validate, deal, lay out), one
// tap on a 300-card board with its tray hand-off, and the per-frame score bar, which must
// allocate nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>

#include "app/scenes.h"
#include "audio/clip_library.h"
#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/game_view.h"
#include "levels/generator.h"
#include "platform/fake/fake_platform.h"
#include "player/player_service.h"

#include "allocation_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A layered pile of `cards` written to a temporary file, one shape at every size; empty when it
// cannot be made. The file is this process's own, since every iteration reads it again and
// another run of the benchmark could be writing its own piles meanwhile.
std::string LevelFile(int cards) {
    static struct Files : std::map<int, std::string> {
        ~Files() {
            std::error_code ignored;
            for (const auto& [n, file] : *this)
                std::filesystem::remove(file, ignored);
        }
    } made;
    if (auto it = made.find(cards); it != made.end())
        return it->second;
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("tiletray_bench_" + std::to_string(getpid()) + "_" + std::to_string(cards) + ".json"))
            .string();
    levels::GenerateResult level = levels::GenerateLevel({"castle", 1, cards, 0});
    const bool ok = level.level && int(level.level->Nodes.size()) == cards;
    if (ok)
        game::SaveLevelFile(*level.level, file);
    return made[cards] = ok ? file : std::string();
}

// The game scene on the fake platform, at a level of `cards` with 15 kinds (a ranked level).
struct Game {
    platform::FakePlatform fake;
    engine::TestDriver driver;
    std::string level;

    explicit Game(int cards = 300) : level(LevelFile(cards)) {
        engine::Logger::SetStderr(false);
        fake.Install(driver.GetRuntime());
        game::RegisterScenes(driver.GetRuntime());
        driver.Boot("Scenes/Entry");
        driver.Frames(1);
        Open();
    }
    void Open() {
        game::LaunchGame(driver.GetRuntime(), game::GameMode::Rank, 0, level);
        driver.Frames(2);
        // The level again with a remove in hand, which a launched ranked run lacks, so the tap
        // benchmark can keep its tray from filling.
        game::BoosterStock stock{};
        stock[size_t(game::Booster::remove)] = 1;
        game::PlayerService(fake.preferences).SaveDataRankMode(0, stock);
        Controller().view->ReLoadScene();
        driver.Frames(2);
    }
    game::GameController& Controller() {
        return *driver.Find("Game")->GetComponent<game::GameController>();
    }
};

void BM_OpenLevel(benchmark::State& state) {
    const size_t cards = size_t(state.range(0));
    Game g{int(cards)};
    if (g.level.empty()) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    for (auto _ : state) {
        game::GameController& c = g.Controller();
        game::Cards& board = *c.cards;
        for (size_t i = 0; i < board.Object().ChildCount(); ++i)
            board.Object().Child(i)->Destroy();
        board.map.clear();
        g.driver.Frames(1);
        const auto start = Clock::now();
        c.LoadLevel(0);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (board.map.size() != cards || !c.Rules() ||
            size_t(c.Rules()->GetBoard().CardsOnBoard()) != cards) {
            state.SkipWithError("the level did not open");
            return;
        }
    }
}
BENCHMARK(BM_OpenLevel)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

constexpr int kFramesBetweenTaps = 3;
static_assert(kFramesBetweenTaps * engine::TestDriver::kStep >= rules::Tuning{}.minTapGap - 1e-6);

// Only the tap is timed, and the frames after it are not; so the count of taps is fixed, since
// the library would otherwise run a frame for every 2 us of tapping until it had half a second.
void BM_TapOn300Board(benchmark::State& state) {
    Game g;
    engine::Random pick(5);
    // Worn out: lost, nearly empty, or a tray of five with the level's one remove spent.
    auto worn = [&g] {
        const rules::Game& rules = *g.Controller().Rules();
        const rules::Board& board = rules.GetBoard();
        return rules.Over() || board.FreeCards().size() < 8 || board.CardsOnBoard() < 150 ||
               (rules.GetTray().Size() >= 5 && rules.Used()[size_t(rules::Booster::remove)] > 0);
    };
    for (auto _ : state) {
        // Every iteration taps, so the mean is over taps alone.
        if (worn())
            g.Open();
        game::GameController& c = g.Controller();
        if (c.TraySize() >= 5)
            c.ButtonRemove();
        const std::span<const int> free = c.Rules()->GetBoard().FreeCards();
        game::Card* card = c.cards->CardOf(free[size_t(pick.Range(0, int(free.size())))]);
        const auto start = Clock::now();
        card->button->Click();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // At a hand's pace: the rules take a tap 1/20 s after the last one, no sooner.
        g.driver.Frames(kFramesBetweenTaps);
    }
}
BENCHMARK(BM_TapOn300Board)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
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

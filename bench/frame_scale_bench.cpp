// How the game screen's costs grow with the board, at 150, 300, 600 and 1200 cards: an unchanged
// frame and a frame where one card moves (the runtime's tick and the draw list the renderer would
// get), opening a deep, thin pile, and reloading the game screen as the next level does. An
// unchanged frame must stay near constant; the rest must grow no faster than the level's cards
// and the covering links between them (the "links" counter), which the file lists one by one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/scenes.h"
#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "engine/render/draw_list.h"
#include "engine/tween/tween.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene_builder.h"
#include "levels/generator.h"
#include "platform/fake/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// A level of exactly `cards` cards written to a temporary file; empty when none could be made.
const std::string& LevelFile(int cards) {
    static std::map<int, std::string> files;
    auto it = files.find(cards);
    if (it != files.end())
        return it->second;
    std::string path;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tiletray_frame_scale_" + std::to_string(cards) + ".json"))
                                 .string();
    // One shape for every size, so the sizes differ only in the number of cards.
    for (const char* shape : {"castle", "owl"}) {
        levels::GenerateResult made = levels::GenerateLevel({shape, 7, cards, 0});
        if (made.level && made.level->Nodes.size() == size_t(cards)) {
            game::SaveLevelFile(*made.level, file);
            path = file;
            break;
        }
    }
    return files.emplace(cards, path).first->second;
}

// A deep pile of layers of 30 cards, each card lying on at most two of the layer below, so its
// links grow exactly with its cards; written to a temporary file.
const std::string& ThinPileFile(int cards) {
    static std::map<int, std::string> files;
    auto it = files.find(cards);
    if (it != files.end())
        return it->second;
    constexpr int kColumns = 6, kPerLayer = 30;
    game::LevelAsset level;
    for (int i = 0; i < cards; ++i) {
        auto node = std::make_shared<game::Node>();
        const int layer = i / kPerLayer, cell = i % kPerLayer;
        const int row = cell / kColumns, column = cell % kColumns;
        const bool shifted = layer % 2 == 1;
        node->Id = i;
        node->Position = {float(column) * 100.0f + (shifted ? 50.0f : 0.0f) - 275.0f,
                          float(row) * 110.0f - 220.0f};
        if (layer > 0) {
            const int below = i - kPerLayer;
            node->Childrens.push_back(level.Nodes[size_t(below)]);
            // Half a card to the side, it also covers the next card that way.
            const int side = shifted ? column + 1 : column - 1;
            if (side >= 0 && side < kColumns)
                node->Childrens.push_back(level.Nodes[size_t(below - column + side)]);
        }
        for (const game::NodeRef& child : node->Childrens)
            child->ParentCount++;
        level.Nodes.push_back(std::move(node));
    }
    for (const game::NodeRef& node : level.Nodes) {
        if (node->ParentCount == 0)
            level.Root.Childrens.push_back(node);
    }
    level.rect = {-275.0f, -220.0f, 550.0f, 440.0f};
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tiletray_thin_pile_" + std::to_string(cards) + ".json"))
                                 .string();
    return files.emplace(cards, game::SaveLevelFile(level, file) ? file : std::string())
        .first->second;
}

// Every benchmark here runs at the four board sizes, three times, reporting the spread.
void OnBoardSizes(benchmark::internal::Benchmark* b) {
    for (int cards : {150, 300, 600, 1200})
        b->Arg(cards);
    b->MinTime(0.1)->Repetitions(3)->ReportAggregatesOnly(true);
}

// The game screen on the fake platform with a level of `cards` cards, at rest.
struct Game {
    platform::FakePlatform fake;
    engine::TestDriver driver;
    engine::DrawList list;

    explicit Game(int cards) : Game(LevelFile(cards)) {}
    explicit Game(const std::string& levelFile) {
        engine::Logger::SetStderr(false);
        fake.Install(driver.GetRuntime());
        game::RegisterScenes(driver.GetRuntime());
        driver.Boot("Scenes/Entry");
        driver.Frames(1);
        game::LaunchGame(driver.GetRuntime(), game::GameMode::Rank, 0, levelFile);
        // Past the opening animations, so what follows is a frame where nothing moves.
        driver.Advance(3.0);
    }
    game::GameController* Controller() {
        engine::GameObject* game = driver.Find("Game");
        return game ? game->GetComponent<game::GameController>() : nullptr;
    }
    size_t Cards() {
        game::GameController* c = Controller();
        return c && c->Rules() ? size_t(c->Rules()->GetBoard().CardsOnBoard()) : 0;
    }
    // The covering links of the level on the board.
    size_t Links() {
        game::GameController* c = Controller();
        size_t links = 0;
        if (c) {
            for (const game::NodeRef& node : c->level.Nodes)
                links += node->Childrens.size();
        }
        return links;
    }
    size_t Commands() const {
        size_t commands = list.commands.size();
        for (const engine::DrawLayer& layer : list.layers)
            commands += layer.commands.size();
        return commands;
    }
    // What the SDL backend does each frame before it hands the list to the renderer.
    void Frame() {
        driver.GetRuntime().Tick(engine::TestDriver::kStep);
        engine::BuildDrawList(driver.GetRuntime(), list);
    }
};

// The game of the benchmark running now, kept over its repetitions: making one costs more than
// measuring it. Asking for another benchmark or level lets the previous one go first.
Game& Shared(const char* benchmark, const std::string& levelFile) {
    static std::string key;
    static std::unique_ptr<Game> game;
    const std::string wanted = std::string(benchmark) + "|" + levelFile;
    if (!game || key != wanted) {
        game.reset();
        game = std::make_unique<Game>(levelFile);
        key = wanted;
    }
    return *game;
}

// Time stands still (time scale 0), as on a paused or untouched screen: the ranked timer does not
// tick, so every frame draws the same picture.
void BM_UnchangedFrame(benchmark::State& state) {
    const int cards = int(state.range(0));
    if (LevelFile(cards).empty()) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    Game& g = Shared("unchanged", LevelFile(cards));
    if (g.Cards() != size_t(cards)) {
        state.SkipWithError("the level did not open");
        return;
    }
    g.driver.GetRuntime().SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i)
        g.Frame();
    const uint64_t resting = g.list.hash;
    long changed = 0;
    for (auto _ : state) {
        g.Frame();
        changed += g.list.hash != resting;
    }
    state.counters["cards"] = double(cards);
    state.counters["commands"] = double(g.Commands());
    // A frame whose picture differed would not be an unchanged frame.
    state.counters["changed_frames"] = double(changed);
}
BENCHMARK(BM_UnchangedFrame)->Apply(OnBoardSizes)->Unit(benchmark::kMicrosecond);

// One card of the board glides across it, so every frame the board's draw list changes.
void BM_FrameOneCardMoving(benchmark::State& state) {
    const int cards = int(state.range(0));
    if (LevelFile(cards).empty()) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    Game& g = Shared("moving", LevelFile(cards));
    game::GameController* c = g.Controller();
    if (!c || !c->Rules() || c->Rules()->GetBoard().Empty()) {
        state.SkipWithError("the level did not open");
        return;
    }
    engine::GameObject& card =
        c->cards->CardOf(c->Rules()->GetBoard().InBoardOrder().front())->Object();
    if (!engine::Tweens(card).IsTweening(&card)) {
        engine::Tweens(card).MoveLocal(&card, card.LocalPosition() + engine::Vec2{1e6f, 0}, 1e6f,
                                       engine::Ease::Linear);
    }
    for (int i = 0; i < 10; ++i)
        g.Frame();
    uint64_t last = g.list.hash;
    long changed = 0;
    for (auto _ : state) {
        g.Frame();
        changed += g.list.hash != last;
        last = g.list.hash;
    }
    state.counters["cards"] = double(cards);
    state.counters["commands"] = double(g.Commands());
    state.counters["changed_frames"] = double(changed);
}
BENCHMARK(BM_FrameOneCardMoving)->Apply(OnBoardSizes)->Unit(benchmark::kMicrosecond);

// Reading, checking and dealing the level and building its cards, as a level start does.
void LoadLevels(benchmark::State& state, const std::string& file) {
    const int cards = int(state.range(0));
    if (file.empty()) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    Game& g = Shared("load", file);
    for (auto _ : state) {
        game::GameController* c = g.Controller();
        if (!c || !c->cards) {
            state.SkipWithError("no game screen");
            return;
        }
        game::Cards& board = *c->cards;
        for (size_t i = 0; i < board.Object().ChildCount(); ++i)
            board.Object().Child(i)->Destroy();
        board.map.clear();
        g.driver.Frames(1);
        const auto start = Clock::now();
        c->LoadLevel(0);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (g.Cards() != size_t(cards)) {
            state.SkipWithError("the level did not open");
            return;
        }
    }
    state.counters["cards"] = double(cards);
    state.counters["links"] = double(g.Links());
}

// At most two links per card: the cost per card must stay flat.
void BM_LevelLoadThinPile(benchmark::State& state) {
    LoadLevels(state, ThinPileFile(int(state.range(0))));
}
BENCHMARK(BM_LevelLoadThinPile)
    ->Apply(OnBoardSizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The game screen torn down and built again with its level, as the next level and a retry do:
// from the request to the first frame that shows the board.
void BM_GameSceneReload(benchmark::State& state) {
    const int cards = int(state.range(0));
    if (LevelFile(cards).empty()) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    Game& g = Shared("reload", LevelFile(cards));
    engine::Runtime& rt = g.driver.GetRuntime();
    for (auto _ : state) {
        const auto start = Clock::now();
        rt.LoadScene("Game");
        // The first frame swaps the scene at its end; the second starts it and opens the level.
        g.Frame();
        g.Frame();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (g.Cards() != size_t(cards)) {
            state.SkipWithError("the level did not open");
            return;
        }
    }
    state.counters["cards"] = double(cards);
    state.counters["links"] = double(g.Links());
}
BENCHMARK(BM_GameSceneReload)->Apply(OnBoardSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/hint_choice.h"
#include "gameplay/level_asset.h"
#include "levels/board.h"
#include "levels/deal.h"
#include "levels/greedy.h"

namespace {

// Adventure levels `first` to 99, each dealt `deals` times and played by the greedy player until
// the tray holds `trayCards` cards (or `taps` taps were made): the hint's question as the game
// asks it in the middle of a level.
std::vector<game::HintState> MidGameStates(int first, int deals, int taps, size_t trayCards) {
    std::vector<game::HintState> states;
    engine::Random random(11);
    for (int number = first; number < 100; ++number) {
        std::string file = std::to_string(number);
        file = std::string(3 - file.size(), '0') + file + ".json";
        const game::LevelLoadResult loaded =
            game::LoadLevelFile(std::string(TILETRAY_ASSET_DIR) + "/levels/adventure/" + file);
        if (!loaded.level)
            continue;
        const levels::Board board = levels::Board::FromLevel(*loaded.level);
        const int n = board.CardCount();
        for (int d = 0; d < deals; ++d) {
            const std::vector<int> kinds = levels::DealKinds(n, 15, random);
            std::vector<int> covered = board.parentCount;
            std::vector<bool> taken(size_t(n), false);
            std::vector<int> tray;
            for (int t = 0; t < taps && tray.size() < trayCards; ++t) {
                std::vector<levels::FreeCard> free;
                for (int id = 0; id < n; ++id) {
                    if (taken[size_t(id)] || covered[size_t(id)] != 0)
                        continue;
                    int frees = 0;
                    for (int under : board.children[size_t(id)])
                        frees += covered[size_t(under)] == 1;
                    free.push_back({id, kinds[size_t(id)], frees});
                }
                const int card = levels::ChooseGreedyCard(free, tray);
                if (card < 0)
                    break;
                taken[size_t(card)] = true;
                for (int under : board.children[size_t(card)])
                    --covered[size_t(under)];
                const int kind = kinds[size_t(card)];
                if (std::count(tray.begin(), tray.end(), kind) == 2)
                    std::erase(tray, kind);
                else
                    tray.push_back(kind);
            }
            game::HintState state;
            state.trayKinds = tray;
            for (int id = 0; id < n; ++id) {
                if (!taken[size_t(id)])
                    state.cards.push_back(
                        {id, kinds[size_t(id)], covered[size_t(id)], board.children[size_t(id)]});
            }
            if (!state.cards.empty() && int(tray.size()) < state.capacity)
                states.push_back(std::move(state));
        }
    }
    return states;
}

// One hint per iteration at the game's limit, early in a level (argument 0: a few taps in) and
// when the tray holds five; reports the share the solver answered (the rest fell back to the
// greedy choice).
void BM_HintAtTheGamesLimit(benchmark::State& state) {
    const std::vector<game::HintState> states =
        state.range(0) == 0 ? MidGameStates(0, 1, 10, 7) : MidGameStates(0, 1, 1000, 5);
    size_t next = 0;
    int64_t winning = 0;
    int64_t hints = 0;
    for (auto _ : state) {
        const game::HintChoice choice = game::ChooseHintCard(states[next++ % states.size()]);
        benchmark::DoNotOptimize(choice.card);
        winning += choice.winning;
        ++hints;
    }
    state.counters["solved"] = double(winning) / double(std::max<int64_t>(hints, 1));
}

// The worst case the game's limit is chosen for (about 20 ms): states where the search does not
// settle within the limit, so the hint waits for all of it. Argument: the limit.
void BM_HintThatRunsToTheLimit(benchmark::State& state) {
    const int64_t limit = state.range(0);
    std::vector<game::HintState> hard;
    for (game::HintState& s : MidGameStates(40, 4, 1000, 5)) {
        if (game::ChooseHintCard(s, limit).nodes > limit)
            hard.push_back(std::move(s));
    }
    if (hard.empty()) {
        state.SkipWithError("no state runs to the limit");
        return;
    }
    size_t next = 0;
    int64_t nodes = 0;
    for (auto _ : state) {
        const game::HintChoice choice = game::ChooseHintCard(hard[next++ % hard.size()], limit);
        benchmark::DoNotOptimize(choice.card);
        nodes += choice.nodes;
    }
    state.counters["states"] = double(hard.size());
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_HintAtTheGamesLimit)
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_HintThatRunsToTheLimit)
    ->Arg(game::kHintNodeLimit / 2)
    ->Arg(game::kHintNodeLimit)
    ->Arg(game::kHintNodeLimit * 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

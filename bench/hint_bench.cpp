#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/hint_choice.h"
#include "levels/board.h"
#include "levels/greedy.h"
#include "levels/level_asset.h"
#include "rules/board.h"
#include "rules/deal.h"
#include "rules/random.h"
#include "rules/tray.h"

namespace {

// Adventure levels `first` to 99, each dealt `deals` times and played by the greedy player until
// the tray holds `trayCards` cards (or `taps` taps were made): the hint's question as the game
// asks it in the middle of a level.
std::vector<game::HintState> MidGameStates(int first, int deals, int taps, size_t trayCards) {
    std::vector<game::HintState> states;
    rules::Random random(11);
    for (int number = first; number < 100; ++number) {
        std::string file = std::to_string(number);
        file = std::string(3 - file.size(), '0') + file + ".json";
        const game::LevelLoadResult loaded =
            game::LoadLevelFile(std::string(TILETRAY_ASSET_DIR) + "/levels/adventure/" + file);
        if (!loaded.level)
            continue;
        const rules::Pile pile = levels::PileOf(*loaded.level);
        const int n = pile.CardCount();
        for (int d = 0; d < deals; ++d) {
            rules::Board board(pile, rules::DealKinds(n, 15, random));
            rules::Tray tray(7);
            for (int t = 0; t < taps && size_t(tray.Size()) < trayCards; ++t) {
                const int card = levels::ChooseGreedyCard(board, tray);
                if (card < 0)
                    break;
                board.Take(card);
                tray.Place(card, board.KindOf(card));
            }
            game::HintState state;
            state.trayKinds.assign(tray.Kinds().begin(), tray.Kinds().end());
            for (int id = 0; id < n; ++id) {
                if (!board.OnBoard(id))
                    continue;
                const std::span<const int> under = pile.Children(id);
                state.cards.push_back({id, board.KindOf(id), board.Covering(id),
                                       std::vector<int>(under.begin(), under.end())});
            }
            if (!state.cards.empty() && tray.Size() < state.capacity)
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

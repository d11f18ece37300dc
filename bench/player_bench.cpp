#include <benchmark/benchmark.h>

#include <vector>

#include "levels/board.h"
#include "levels/difficulty.h"
#include "levels/generator.h"
#include "levels/greedy.h"
#include "levels/player.h"
#include "levels/sight.h"
#include "rules/deal.h"

namespace {

// One whole game of the player who sees only what the screen shows, per iteration, on a
// generated pile of `cards` with 15 kinds; state.range(1) picks the skill (0 casual, 1 strong).
void BM_PlayerGame(benchmark::State& state) {
    const int cards = int(state.range(0));
    const auto level = levels::GenerateLevel({"castle", 1, cards, 0}).level;
    if (!level || int(level->Nodes.size()) != cards) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    const levels::Skill skill = state.range(1) ? levels::StrongSkill() : levels::CasualSkill();
    const rules::Pile pile = levels::PileOf(*level);
    const levels::Sight sight(*level);
    rules::Random random(1);
    std::vector<std::vector<int>> deals;
    for (int d = 0; d < 64; ++d)
        deals.push_back(rules::DealKinds(cards, 15, random));
    size_t next = 0;
    int64_t wins = 0;
    for (auto _ : state) {
        wins += levels::PlayDeal(pile, sight, deals[next++ % deals.size()], 7, skill, random);
    }
    state.counters["wins"] = benchmark::Counter(double(wins) / double(state.iterations()));
    state.SetLabel(skill.name);
}

BENCHMARK(BM_PlayerGame)->ArgsProduct({{99, 150, 198}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The same games played by the greedy player that sees every free card and nothing else: the
// least a game of taps on the rules' board and tray costs.
void BM_GreedyGame(benchmark::State& state) {
    const int cards = int(state.range(0));
    const auto level = levels::GenerateLevel({"castle", 1, cards, 0}).level;
    if (!level || int(level->Nodes.size()) != cards) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    const rules::Pile pile = levels::PileOf(*level);
    rules::Random random(1);
    std::vector<std::vector<int>> deals;
    for (int d = 0; d < 64; ++d)
        deals.push_back(rules::DealKinds(cards, 15, random));
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(levels::PlayGreedy(pile, deals[next++ % deals.size()], 7));
}

BENCHMARK(BM_GreedyGame)->Arg(99)->Arg(150)->Arg(198)->Unit(benchmark::kMicrosecond);

// What the screen shows of a pile, worked out once per level before its deals are played.
void BM_Sight(benchmark::State& state) {
    const int cards = int(state.range(0));
    const auto level = levels::GenerateLevel({"castle", 1, cards, 0}).level;
    if (!level || int(level->Nodes.size()) != cards) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    for (auto _ : state) {
        const levels::Sight sight(*level);
        benchmark::DoNotOptimize(sight.HiddenShareAtStart());
    }
}

BENCHMARK(BM_Sight)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// A level's whole difficulty as the pack builder measures it: both players and the full search
// on `deals` deals, the fewest slots on the first 100, on one thread.
void BM_LevelDifficulty(benchmark::State& state) {
    const auto level = levels::GenerateLevel({"castle", 1, 150, 0}).level;
    if (!level) {
        state.SkipWithError("no level could be made");
        return;
    }
    levels::DifficultyOptions options;
    options.kinds = 12;
    options.deals = int(state.range(0));
    for (auto _ : state) {
        const levels::Difficulty d = levels::MeasureDifficulty(*level, options);
        benchmark::DoNotOptimize(d.winnable);
    }
}

BENCHMARK(BM_LevelDifficulty)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

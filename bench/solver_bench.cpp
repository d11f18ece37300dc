#include <benchmark/benchmark.h>

#include "levels/board.h"
#include "levels/generator.h"
#include "levels/solver.h"
#include "rules/deal.h"

namespace {

// Solves a round of deals of one generated pile of `cards` with 15 kinds, one deal per iteration,
// and reports nodes/s. One shape at every size, so the sizes differ only in their cards.
void BM_SolvePerDeal(benchmark::State& state) {
    const int cards = int(state.range(0));
    const auto level = levels::GenerateLevel({"castle", 1, cards, 0}).level;
    if (!level || int(level->Nodes.size()) != cards) {
        state.SkipWithError("no level of that size could be made");
        return;
    }
    const rules::Pile board = levels::PileOf(*level);
    rules::Random random(1);
    std::vector<std::vector<int>> deals;
    for (int d = 0; d < 16; ++d)
        deals.push_back(rules::DealKinds(cards, 15, random));
    int64_t nodes = 0;
    size_t next = 0;
    for (auto _ : state) {
        const levels::SolveResult r = levels::SolveDeal(board, deals[next++ % deals.size()]);
        benchmark::DoNotOptimize(r.outcome);
        nodes += r.nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SolvePerDeal)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    // Each repetition solves the same 16 deals once.
    ->Iterations(16)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

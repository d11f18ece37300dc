#include <benchmark/benchmark.h>

#include "levels/board.h"
#include "levels/deal.h"
#include "levels/generator.h"
#include "levels/solver.h"

namespace {

// Solves a round of deals of one generated pile, one deal per iteration, and reports nodes/s.
void SolveDeals(benchmark::State& state, const char* shape, int cards, int kinds) {
    const auto level = levels::GenerateLevel({shape, 1, cards, 0}).level;
    const levels::Board board = levels::Board::FromLevel(*level);
    engine::Random random(1);
    std::vector<std::vector<int>> deals;
    for (int d = 0; d < 16; ++d)
        deals.push_back(levels::DealKinds(cards, kinds, random));
    int64_t nodes = 0;
    size_t next = 0;
    for (auto _ : state) {
        const levels::SolveResult r = levels::SolveDeal(board, deals[next++ % deals.size()]);
        benchmark::DoNotOptimize(r.outcome);
        nodes += r.nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

void BM_Solve150Cards(benchmark::State& state) {
    SolveDeals(state, "heart", 150, 12);
}
void BM_Solve300Cards(benchmark::State& state) {
    SolveDeals(state, "butterfly", 300, 15);
}

BENCHMARK(BM_Solve150Cards)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Solve300Cards)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

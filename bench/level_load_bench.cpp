/*
 * Times the path from a level file on disk to a dealt list of card kinds, using one generated
 * level saved to a temporary file that each iteration reads again.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "levels/generator.h"
#include "levels/level_asset.h"
#include "rules/deal.h"

namespace {

// Reading, validating and dealing a 300-card level, as the game does when a level starts.
void BM_LoadAndDeal300Cards(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "tiletray_level_load_bench.json";
    // Made and saved before the loop, so neither step is timed.
    game::SaveLevelFile(*levels::GenerateLevel({"butterfly", 1, 300, 0}).level, path.string());
    rules::Random random(1);
    for (auto _ : state) {
        game::LevelLoadResult r = game::LoadLevelFile(path.string());
        const game::LevelAsset copy = r.level->Clone();
        std::vector<int> kinds = rules::DealKinds(int(copy.Nodes.size()), 15, random);
        // Nothing else reads the deal, so without this the compiler could drop work meant to be
        // measured.
        benchmark::DoNotOptimize(kinds.data());
    }
    std::filesystem::remove(path);
}

BENCHMARK(BM_LoadAndDeal300Cards)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// Cost of the durable preferences store: a setter waits for the disk (one synced commit), a
// getter does not. Run from a directory on the disk the game uses; /tmp may be memory-backed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/desktop/sqlite_preferences.h"
#include "player/player_service.h"

namespace {

class StoreDir {
public:
    StoreDir() {
        std::string pattern = (std::filesystem::current_path() / "prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~StoreDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void SetInt(benchmark::State& state) {
    StoreDir dir;
    platform::SqlitePreferences store(dir.path);
    int i = 0;
    for (auto _ : state)
        store.SetInt("crl", i++);
}
BENCHMARK(SetInt)->Unit(benchmark::kMicrosecond);

void GetInt(benchmark::State& state) {
    StoreDir dir;
    platform::SqlitePreferences store(dir.path);
    store.SetInt("crl", 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("crl"));
}
BENCHMARK(GetInt)->Unit(benchmark::kMicrosecond);

// A won level at the frontier of a long map: read, unpack, repack and write 500 star entries.
void SetStarsOnALongMap(benchmark::State& state) {
    StoreDir dir;
    platform::SqlitePreferences store(dir.path);
    game::PlayerService player(store);
    player.SetListStars(std::vector<uint8_t>(500, 3));
    for (auto _ : state)
        player.SetStars(250, 2);
}
BENCHMARK(SetStarsOnALongMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

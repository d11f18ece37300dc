#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/rate.h"

namespace levels {

// A level's difficulty on fresh deals: the win rates of players who see only what the screen
// shows, and what the full search found.
struct LevelDifficulty {
    struct Player {
        std::string skill;
        Rate rate;
    };
    std::vector<Player> players;
    int deals = 0;
    // Shares of the deals won with full information, and left undecided by the node limit.
    double winnable = 0;
    double undecided = 0;
    // The fewest slots a winning line needs, over the first `slotDeals` deals: bounds of its
    // median (one number when every deal was decided), the most a deal was won with, and the
    // share the node limit left undecided.
    int slotDeals = 0;
    int slotMedianLow = 0;
    int slotMedianHigh = 0;
    int slotMax = 0;
    double slotUndecided = 0;
    // Cards covered whole at the start.
    double hiddenAtStart = 0;

    // The rate of the player of that skill, nullptr when it was not measured.
    const Rate* RateOf(std::string_view skill) const;
};

// How a pack's difficulties were measured: deal d of every level is dealt from
// MeasureDealSeed(seed, d), for d below `deals`.
struct MeasureSettings {
    int deals = 0;
    uint64_t seed = 0;
    int capacity = 7;
    int64_t nodeLimit = 0;
    int slotDeals = 0;
};

// One level of a pack with its measured difficulty.
struct ManifestEntry {
    std::string file;
    std::string name;
    std::string shape;
    int kinds = 0;
    int cards = 0;
    uint64_t seed = 0;
    double optimalWinRate = 0;
    double unknownShare = 0;
    double greedyWinRate = 0;
    // Median of the fewest slots a winning line needs, a deal the search could not settle
    // counted with the slots it was won with; 0 when not measured.
    int slotPeak = 0;
    // Deals won among the first `checkDeals` with `checkNodeLimit`, for the quick re-check.
    int checkWins = 0;
    // The casual-player rate the level was chosen for.
    double target = 0;
    // An easier level after a peak, left out when the curve's smoothness is judged.
    bool rest = false;
    // Absent in packs measured before players who see what the screen shows.
    std::optional<LevelDifficulty> difficulty;
};

// manifest.json of a pack directory: how its levels were measured and the ordered levels.
struct Manifest {
    std::string mode;
    uint64_t seed = 1;
    int deals = 200;
    int capacity = 7;
    int checkDeals = 20;
    int64_t checkNodeLimit = 20000;
    // Present when the levels' difficulties were measured.
    std::optional<MeasureSettings> measure;
    std::vector<ManifestEntry> levels;
};

// The largest manifest that is read; a pack of a hundred levels lists about 20 KiB.
inline constexpr size_t kMaxManifestBytes = size_t(4) << 20;

// The manifest in `text`; `error` starts with `name`.
std::optional<Manifest> ParseManifest(std::string_view text, const std::string& name,
                                      std::string* error = nullptr);
// Only a regular file of at most kMaxManifestBytes is read; `error` names the file. In
// tiletray_levels (manifest_file.cpp), which reads through the runtime's bounded file reader.
std::optional<Manifest> ReadManifest(const std::string& path, std::string* error = nullptr);
bool WriteManifest(const Manifest& manifest, const std::string& path, std::string* error = nullptr);

}  // namespace levels

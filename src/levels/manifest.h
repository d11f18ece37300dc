#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levels {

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
    // Median of the fewest slots a winning line needs; 0 when not measured.
    int slotPeak = 0;
    // Deals won among the first `checkDeals` with `checkNodeLimit`, for the quick re-check.
    int checkWins = 0;
    // The casual-player rate the level was chosen for.
    double target = 0;
    // An easier level after a peak, left out when the curve's smoothness is judged.
    bool rest = false;
};

// manifest.json of a pack directory: how its levels were measured and the ordered levels.
struct Manifest {
    std::string mode;
    uint64_t seed = 1;
    int deals = 200;
    int capacity = 7;
    int checkDeals = 20;
    int64_t checkNodeLimit = 20000;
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

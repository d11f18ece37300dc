#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules {

// A 128-bit random key, ordered as one unsigned number.
struct Key128 {
    uint64_t high = 0;
    uint64_t low = 0;
    auto operator<=>(const Key128&) const = default;
};

// Where a run's randomness starts: the generator's whole state. A run's deal and every shuffle
// in it follow from its seed alone.
struct Seed {
    std::array<uint64_t, 4> state{};

    // The state a numbered seed expands to (SplitMix64), as `--seed N` means.
    static Seed FromNumber(uint64_t number);
    // A decimal number, or the state as 64 hex digits; nothing for anything else.
    static std::optional<Seed> Parse(std::string_view text);
    // The state as 64 hex digits, which Parse reads back.
    std::string ToText() const;
    // The seed of level `level` of a run of several levels (a ranked run) that starts from
    // this one. The levels' deals are unrelated to each other, and the same on every machine.
    Seed ForLevel(int level) const;
    bool operator==(const Seed&) const = default;
};

// The rules' own seedable source (xoshiro256**), so the same seed deals the same cards
// wherever a run is played: in the game, the level tool or a server.
class Random {
public:
    explicit Random(uint64_t seed = 0x7117e7a1ULL) : Random(Seed::FromNumber(seed)) {}
    explicit Random(const Seed& seed) : s_(seed.state) {}

    Seed State() const { return {s_}; }
    uint64_t Next();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    Key128 NextKey() { return {Next(), Next()}; }

    // Orders the items by a fresh random key each, which is a uniform shuffle.
    template <typename T>
    void OrderByKeys(std::vector<T>& items) {
        std::vector<std::pair<Key128, size_t>> keyed(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            keyed[i] = {NextKey(), i};
        std::sort(keyed.begin(), keyed.end());
        std::vector<T> ordered;
        ordered.reserve(items.size());
        for (const auto& k : keyed)
            ordered.push_back(std::move(items[k.second]));
        items = std::move(ordered);
    }

private:
    std::array<uint64_t, 4> s_;
};

}  // namespace rules

#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A 128-bit random key, ordered as one unsigned number.
struct Key128 {
    uint64_t high = 0;
    uint64_t low = 0;
    auto operator<=>(const Key128&) const = default;
};

// The runtime's one seedable source of randomness (xoshiro256**), so a seeded run repeats.
class Random {
public:
    explicit Random(uint64_t seed = 0x7117e7a1ULL) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float Value();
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
    uint64_t s_[4];
};

}  // namespace engine

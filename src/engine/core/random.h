#pragma once

#include <algorithm>
#include <array>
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
    // The whole state, so another copy of this generator can go on from here.
    std::array<uint64_t, 4> State() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void SetState(const std::array<uint64_t, 4>& state) {
        for (size_t i = 0; i < 4; ++i)
            s_[i] = state[i];
    }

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

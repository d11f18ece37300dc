/*
 * Expands a number or text into the four-word state of a seed, derives a level's seed from a
 * run's, and draws numbers from such a state. SplitMix fills states; Random then steps its own
 * copy with Next, and Range builds on that. The steps and their order are part of the result:
 * changing one deals different cards from the same seed.
 */
#include "rules/random.h"

#include <charconv>
#include <cstdio>

namespace rules {
namespace {

uint64_t SplitMix(uint64_t& x) {
    // x is the caller's: it moves on by the constant, so repeated calls give successive words.
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Seed Seed::FromNumber(uint64_t number) {
    Seed seed;
    for (uint64_t& s : seed.state)
        s = SplitMix(number);
    return seed;
}

std::optional<Seed> Seed::Parse(std::string_view text) {
    const char* end = text.data() + text.size();
    // Length decides first: 64 characters are read as hex even if they are all decimal digits.
    if (text.size() == 64) {
        Seed seed;
        for (size_t i = 0; i < 4; ++i) {
            const char* from = text.data() + 16 * i;
            auto [ptr, ec] = std::from_chars(from, from + 16, seed.state[i], 16);
            if (ec != std::errc() || ptr != from + 16)
                return std::nullopt;
        }
        return seed;
    }
    uint64_t number = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, number, 10);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return FromNumber(number);
}

std::string Seed::ToText() const {
    std::string text;
    char part[17];
    for (uint64_t s : state) {
        std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(s));
        text += part;
    }
    return text;
}

Seed Seed::ForLevel(int level) const {
    // Every word of the state goes into every word of the result, salted by the level.
    uint64_t mix = 0x5eed1e7e15ULL + static_cast<uint64_t>(static_cast<uint32_t>(level));
    Seed seed;
    // The right side runs first, so `mix` has already advanced inside SplitMix when the xor is
    // applied.
    for (size_t i = 0; i < 4; ++i)
        mix ^= SplitMix(mix) ^ state[i];
    for (uint64_t& s : seed.state)
        s = SplitMix(mix);
    return seed;
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // With a span of 10 the limit is UINT64_MAX - 5, so the top 6 values are drawn again.
    uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

}  // namespace rules

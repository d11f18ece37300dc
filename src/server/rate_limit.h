#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store.h"

namespace server {

// Token buckets by key (an address, a player): `rate` requests a second on average, `burst`
// at once. Held in this process only: a soft guard, so several processes each allow as much.
class RateLimiter {
public:
    // A rate of 0 or less lets everything through.
    RateLimiter(double rate, double burst);

    // 0 when the request may go ahead (it takes a token), else the whole seconds until the
    // bucket holds one again.
    int Take(std::string_view key, Millis now);

    // Keys kept at most per shard; past it the buckets that have filled up again go.
    static constexpr size_t kMaxKeysPerShard = 4096;

private:
    struct Bucket {
        double tokens = 0;
        Millis at = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    double Refilled(const Bucket& b, Millis now) const;

    double rate_;
    double burst_;
    std::array<Shard, 16> shards_;
};

}  // namespace server

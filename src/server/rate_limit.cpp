/*
 * Spends one token per request from a bucket kept for each key, refilled from the elapsed time
 * when that key comes back; spreading keys over separately locked shards keeps threads with
 * different keys mostly out of each other's way.
 */
#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace server {

RateLimiter::RateLimiter(double rate, double burst) : rate_(rate), burst_(std::max(burst, 1.0)) {}

double RateLimiter::Refilled(const Bucket& b, Millis now) const {
    const double seconds = double(std::max<Millis>(now - b.at, 0)) / 1000.0;
    return std::min(burst_, b.tokens + seconds * rate_);
}

int RateLimiter::Take(std::string_view key, Millis now) {
    if (rate_ <= 0)
        return 0;
    Shard& shard = shards_[std::hash<std::string_view>()(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    auto it = shard.buckets.find(std::string(key));
    if (it == shard.buckets.end()) {
        // A bucket that is full again behaves just like a new one, so dropping it forgets nothing.
        if (shard.buckets.size() >= kMaxKeysPerShard) {
            std::erase_if(shard.buckets,
                          [&](const auto& entry) { return Refilled(entry.second, now) >= burst_; });
        }
        it = shard.buckets.emplace(std::string(key), Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    b.tokens = Refilled(b, now);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // With 0.25 tokens left at a rate of 0.5, the missing 0.75 takes 1.5 seconds, answered as 2.
    return std::max(1, int(std::ceil((1.0 - b.tokens) / rate_)));
}

}  // namespace server

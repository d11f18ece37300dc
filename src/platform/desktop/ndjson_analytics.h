#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/analytics.h"
#include "platform/desktop/ndjson_writer.h"

namespace engine {
class Runtime;
}

namespace platform {

// The desktop analytics platform. Each event becomes one line of analytics.ndjson in the data
// directory:
//   {"t":<unix ms>,"name":"level_end","params":[["stage","int",4],["result","string","win"]]}
// with parameters in the order given, types "int", "double" or "string", and null for a string
// with no value. Remote configuration is read from remote_config.json in the data directory, a
// JSON object of key -> bool, integer or text; a missing file is a failed fetch, a malformed one
// too, with a warning naming it, and so is anything but a regular file of at most kMaxFileBytes,
// which is never opened for reading in a way that could block. A successful fetch is kept in
// remote_config_cache.json with its time, and a fetch within the cache expiration of it answers
// from that cache without reading the config file again. Every asynchronous step completes on the
// main thread on a later frame.
class NdjsonAnalytics : public Analytics {
public:
    static constexpr const char* kEventsFile = "analytics.ndjson";
    static constexpr const char* kConfigFile = "remote_config.json";
    static constexpr const char* kCacheFile = "remote_config_cache.json";
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    // `nowMs` tells the time in Unix milliseconds (the system clock when empty). The runtime must
    // outlive the analytics.
    NdjsonAnalytics(engine::Runtime& runtime, std::string dataDir,
                    std::function<int64_t()> nowMs = {});
    ~NdjsonAnalytics() override;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
    void SetDefaults(const Defaults& defaults, std::function<void()> done) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(bool ok)> done) override;
    FetchStatus LastFetchStatus() const override { return lastFetch_; }
    // Makes the last fetched values the active ones; true when there were any.
    void Activate(std::function<void(bool)> done) override;
    // The active value, else the default, else 0 / false. A bool reads as 1 or 0 and an integer
    // as a bool by not being 0; a text reads as the default.
    int64_t GetLong(const std::string& key) const override;
    bool GetBool(const std::string& key) const override;
    // The active text value, else the default's; empty for a bool or an integer.
    std::string GetString(const std::string& key) const override;

private:
    using Values = Defaults;
    void Later(std::function<void()> action);
    void DoFetch(double cacheExpirationSeconds, const std::function<void(bool)>& done);
    // The active value of that kind (text, or bool and integer), else the default's.
    const Value* Find(const std::string& key, bool text) const;

    engine::Runtime& runtime_;
    std::string dataDir_;
    std::function<int64_t()> nowMs_;
    NdjsonWriter events_;
    Values defaults_;
    Values active_;
    std::optional<Values> fetched_;
    FetchStatus lastFetch_ = FetchStatus::Pending;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform

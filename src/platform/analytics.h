#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One analytics parameter: a name and a 64-bit integer, a double or a string (which may be
// absent).
struct AnalyticsParam {
    std::string name;
    std::variant<int64_t, double, std::optional<std::string>> value;
};

enum class DependencyStatus { Available, Unavailable };
enum class FetchStatus { Success, Failure, Pending };

// The analytics platform with its remote configuration. Every asynchronous step calls back on the
// main thread.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;

    // Remote configuration.
    using Value = std::variant<bool, int64_t, std::string>;
    using Defaults = std::map<std::string, Value>;
    virtual void SetDefaults(const Defaults& defaults, std::function<void()> done) = 0;
    // `ok` is false when the fetch task was cancelled or faulted.
    virtual void Fetch(double cacheExpirationSeconds, std::function<void(bool ok)> done) = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    virtual void Activate(std::function<void(bool)> done) = 0;
    virtual int64_t GetLong(const std::string& key) const = 0;
    virtual bool GetBool(const std::string& key) const = 0;
    // A text value; empty for a key that holds none.
    virtual std::string GetString(const std::string& key) const = 0;
};

// The install-attribution service.
class Attribution {
public:
    virtual ~Attribution() = default;
    virtual void Init(const std::string& devKey, const std::string& appId) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(const std::string& name,
                           const std::map<std::string, std::string>& values) = 0;
};

}  // namespace platform

#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace platform {

// A scriptable analytics platform with remote configuration.
//
// Asynchronous steps (dependency check, defaults, fetch, activate) complete at once while
// `immediate` is true, the default, so a game booted on fakes settles by itself. A test that
// walks the start-up step by step clears `immediate` and calls CompleteNext()/CompleteAll().
class FakeAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
    };

    bool immediate = true;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // The fetch task's outcome (false: cancelled or faulted) and the status read after it.
    bool fetchOk = true;
    FetchStatus fetchStatus = FetchStatus::Success;
    // What the server holds; it becomes readable once activated.
    Defaults remote;

    std::vector<Event> events;
    // Names of the platform calls, in order: "CheckAndFixDependencies", "SetDefaults", ...
    std::vector<std::string> calls;
    std::vector<double> fetchExpirations;
    Defaults defaults;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;
    void SetDefaults(const Defaults& values, std::function<void()> done) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(bool ok)> done) override;
    FetchStatus LastFetchStatus() const override { return lastFetchStatus_; }
    void Activate(std::function<void(bool)> done) override;
    int64_t GetLong(const std::string& key) const override;
    bool GetBool(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;

    // Completes the oldest pending step; false when none is pending.
    bool CompleteNext();
    // Completes pending steps, including those they start, until none is left.
    int CompleteAll();
    size_t PendingCount() const { return pending_.size(); }
    // Names of the events logged, in order.
    std::vector<std::string> EventNames() const;

private:
    void Run(std::function<void()> step);

    std::deque<std::function<void()>> pending_;
    FetchStatus lastFetchStatus_ = FetchStatus::Pending;
    bool fetched_ = false;
    Defaults active_;
};

// Records every attribution call.
class FakeAttribution : public Attribution {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };
    std::string devKey, appId;
    std::vector<std::string> calls;
    std::vector<Event> events;

    void Init(const std::string& key, const std::string& id) override {
        devKey = key;
        appId = id;
        calls.push_back("Init");
    }
    void Start() override { calls.push_back("Start"); }
    void SendEvent(const std::string& name,
                   const std::map<std::string, std::string>& values) override {
        events.push_back({name, values});
    }
};

}  // namespace platform

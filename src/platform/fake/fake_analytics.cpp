/*
 * The asynchronous steps go through Run, which calls them at once or queues them for CompleteNext,
 * oldest first. Remote values become readable in two stages: a successful Fetch sets `fetched_`,
 * then Activate copies `remote` into `active_`. The getters search `active_` before `defaults`.
 */
#include "platform/fake/fake_analytics.h"

namespace platform {

void FakeAnalytics::Run(std::function<void()> step) {
    if (immediate) {
        step();
    } else {
        pending_.push_back(std::move(step));
    }
}

void FakeAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    calls.push_back("CheckAndFixDependencies");
    // The status is read when the step runs, so a test can still change it while the step is
    // pending.
    Run([this, done = std::move(done)] { done(dependencyStatus); });
}

void FakeAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    events.push_back({name, params});
}

void FakeAnalytics::SetDefaults(const Defaults& values, std::function<void()> done) {
    calls.push_back("SetDefaults");
    // Stored at once even when steps are queued; only `done` waits.
    defaults = values;
    Run(std::move(done));
}

void FakeAnalytics::Fetch(double cacheExpirationSeconds, std::function<void(bool ok)> done) {
    calls.push_back("Fetch");
    fetchExpirations.push_back(cacheExpirationSeconds);
    Run([this, done = std::move(done)] {
        // Both fields are set before `done`, so a callback that reads LastFetchStatus sees this
        // fetch. With fetchOk true and a fetchStatus other than Success, `done` gets true but the
        // next Activate reports false.
        lastFetchStatus_ = fetchOk ? fetchStatus : FetchStatus::Failure;
        fetched_ = fetchOk && fetchStatus == FetchStatus::Success;
        done(fetchOk);
    });
}

void FakeAnalytics::Activate(std::function<void(bool)> done) {
    calls.push_back("Activate");
    Run([this, done = std::move(done)] {
        const bool activated = fetched_;
        if (activated)
            active_ = remote;
        done(activated);
    });
}

int64_t FakeAnalytics::GetLong(const std::string& key) const {
    // A value of a type that cannot convert falls through to the next source: a string in
    // `active_` with a default of 5 gives 5.
    for (const Defaults* source : {&active_, &defaults}) {
        auto it = source->find(key);
        if (it == source->end())
            continue;
        if (const int64_t* v = std::get_if<int64_t>(&it->second))
            return *v;
        if (const bool* v = std::get_if<bool>(&it->second))
            return *v ? 1 : 0;
    }
    return 0;
}

bool FakeAnalytics::GetBool(const std::string& key) const {
    for (const Defaults* source : {&active_, &defaults}) {
        auto it = source->find(key);
        if (it == source->end())
            continue;
        if (const bool* v = std::get_if<bool>(&it->second))
            return *v;
        if (const int64_t* v = std::get_if<int64_t>(&it->second))
            return *v != 0;
    }
    return false;
}

// Numbers and bools are not turned into text; they are passed over like a missing key.
std::string FakeAnalytics::GetString(const std::string& key) const {
    for (const Defaults* source : {&active_, &defaults}) {
        auto it = source->find(key);
        if (it == source->end())
            continue;
        if (const std::string* v = std::get_if<std::string>(&it->second))
            return *v;
    }
    return {};
}

bool FakeAnalytics::CompleteNext() {
    if (pending_.empty())
        return false;
    // Taken off the queue before it runs, because the step may queue more steps or call
    // CompleteNext itself.
    std::function<void()> step = std::move(pending_.front());
    pending_.pop_front();
    step();
    return true;
}

int FakeAnalytics::CompleteAll() {
    int count = 0;
    // If the one pending step queues another, both run and the result is 2.
    while (CompleteNext())
        count++;
    return count;
}

std::vector<std::string> FakeAnalytics::EventNames() const {
    std::vector<std::string> names;
    for (const Event& e : events)
        names.push_back(e.name);
    return names;
}

}  // namespace platform

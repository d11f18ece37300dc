/*
 * Each setter changes `values_` at once and then reports its key to Written, which counts it and
 * records a commit, or holds the key in `pending_` while a group is open. Groups shape only the
 * `commits` record: getters see grouped writes immediately, and nothing is rolled back.
 */
#include "platform/fake/fake_preferences.h"

namespace platform {

bool FakePreferences::HasKey(std::string_view key) const {
    return values_.count(key) > 0;
}

int FakePreferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    // get_if gives null when the entry holds another type, so the default comes back and no
    // conversion is made.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

void FakePreferences::SetInt(std::string_view key, int value) {
    // Assignment replaces the old value whatever its type, so SetInt over a string entry leaves an
    // int.
    values_[std::string(key)] = value;
    Written(key);
}

float FakePreferences::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

void FakePreferences::SetFloat(std::string_view key, float value) {
    values_[std::string(key)] = value;
    Written(key);
}

std::string FakePreferences::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void FakePreferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    Written(key);
}

void FakePreferences::RemoveAll() {
    // The keys are gathered before the map is cleared. Removing three keys outside a group adds 3
    // to `writes` and one commit of three keys; an empty store adds an empty commit.
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_)
        keys.push_back(key);
    values_.clear();
    writes += int(keys.size());
    if (groupDepth_ > 0)
        pending_.insert(pending_.end(), keys.begin(), keys.end());
    else
        commits.push_back(std::move(keys));
}

void FakePreferences::Written(std::string_view key) {
    writes++;
    if (groupDepth_ > 0) {
        pending_.emplace_back(key);
    } else {
        commits.push_back({std::string(key)});
    }
}

void FakePreferences::BeginGroup() {
    groupDepth_++;
}

void FakePreferences::EndGroup() {
    // An unmatched EndGroup does nothing, and the depth never drops below zero. Closing an inner
    // group takes the depth from 2 to 1 and returns; only 1 to 0 goes on to commit.
    if (groupDepth_ == 0 || --groupDepth_ > 0)
        return;
    // A group without writes leaves no commit.
    if (!pending_.empty())
        commits.push_back(std::move(pending_));
    // A moved-from vector has unspecified contents, so it is cleared for the next group.
    pending_.clear();
}

std::vector<Preferences::Entry> FakePreferences::AllEntries() const {
    std::vector<Entry> all;
    // The map iterates in key order, which gives the sorted result.
    for (const auto& [key, value] : values_) {
        Entry e;
        e.key = key;
        e.type = Type::Int;
        if (const int* i = std::get_if<int>(&value)) {
            e.intValue = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            e.type = Type::Float;
            e.floatValue = *f;
        } else {
            e.type = Type::String;
            e.stringValue = std::get<std::string>(value);
        }
        all.push_back(std::move(e));
    }
    return all;
}

}  // namespace platform

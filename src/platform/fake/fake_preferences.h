#pragma once

#include <map>
#include <variant>

#include "platform/preferences.h"

namespace platform {

// An in-memory preferences store for tests. It counts writes so a test can check that a getter
// wrote nothing.
class FakePreferences : public Preferences {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetString(std::string_view key, std::string_view value) override;
    void Save() override { saves++; }
    std::vector<Entry> AllEntries() const override;
    // Counts as a write of every key it removes.
    void RemoveAll() override;
    void BeginGroup() override;
    void EndGroup() override;

    int writes = 0;
    int saves = 0;
    // The keys of each commit, in order: a write outside a group is a commit of its own.
    std::vector<std::vector<std::string>> commits;

private:
    void Written(std::string_view key);

    int groupDepth_ = 0;
    std::vector<std::string> pending_;
    std::map<std::string, std::variant<int, float, std::string>, std::less<>> values_;
};

}  // namespace platform

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/preferences.h"

namespace tools {

// A store in front of another that counts its commits and can end the process at one of them.
// A write outside a group is one commit; the writes of an outermost group are one commit when
// the group ends. A group that wrote nothing commits nothing.
class CommitCounter : public platform::Preferences {
public:
    enum class Kill { Before, After };

    explicit CommitCounter(platform::Preferences& inner) : inner_(inner) {}

    // Dies at the commit numbered `commit` (from 1): before it reaches the inner store or right
    // after. `onKill` runs first with the commit's keys; the process then ends with SIGKILL, so
    // no destructor and no exit handler runs.
    void KillAt(int commit, Kill when, std::function<void(const std::vector<std::string>&)> onKill);
    // Runs after every commit that landed, with its number and keys.
    std::function<void(int, const std::vector<std::string>&)> onCommit;
    // Commits that reached the inner store.
    int Landed() const { return landed_; }

    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    int GetInt(std::string_view key, int defaultValue = 0) const override {
        return inner_.GetInt(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return inner_.GetFloat(key, defaultValue);
    }
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override {
        return inner_.GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override;
    void Save() override { inner_.Save(); }
    std::vector<Entry> AllEntries() const override { return inner_.AllEntries(); }
    // A write of every key it removes.
    void RemoveAll() override;
    void BeginGroup() override;
    void EndGroup() override;

private:
    void Write(std::string_view key, const std::function<void()>& write);
    void Commit(std::vector<std::string> keys, const std::function<void()>& land);
    [[noreturn]] void Die(const std::vector<std::string>& keys);

    platform::Preferences& inner_;
    int depth_ = 0;
    std::vector<std::string> pending_;
    int started_ = 0;
    int landed_ = 0;
    int killAt_ = 0;
    Kill when_ = Kill::Before;
    std::function<void(const std::vector<std::string>&)> onKill_;
};

}  // namespace tools

#pragma once

#include <functional>

#include "platform/preferences.h"

namespace platform {

// A store whose files only last once they are flushed (a browser keeps the files of a page in
// memory until it copies them to its storage): the flush follows every commit, a write outside a
// group or the end of the outermost group, so what the desktop store makes durable lasts here too.
class FlushedPreferences : public Preferences {
public:
    FlushedPreferences(Preferences& inner, std::function<void()> flush)
        : inner_(inner), flush_(std::move(flush)) {}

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
    void Save() override;
    std::vector<Entry> AllEntries() const override { return inner_.AllEntries(); }
    void RemoveAll() override;
    void BeginGroup() override;
    void EndGroup() override;
    StoreStatus Status() const override { return inner_.Status(); }

private:
    void Committed();

    Preferences& inner_;
    std::function<void()> flush_;
    int groupDepth_ = 0;
};

}  // namespace platform

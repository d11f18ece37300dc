#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/preferences.h"
#include "platform/web/browser.h"

namespace platform {

// A store kept twice. Its files reach the browser's storage some moments after each commit, and a
// reload in between would find them without it; so each commit also leaves a copy of the whole
// store with the page at once (Browser::KeepMirror). Every commit raises a generation number that
// both copies carry (in the store as kGenerationKey, in the same commit), and at start the newer
// copy wins: a mirror ahead of the files is written back into the store.
//
// The mirror is bounded: a store whose copy would pass kMirrorLimit, or that the page cannot keep,
// is kept by its files alone, as if there were no mirror, with a warning. A store that runs in
// memory (it keeps nothing) neither reads nor writes the mirror.
class MirroredPreferences : public Preferences {
public:
    static constexpr const char* kGenerationKey = "web.generation";
    static constexpr size_t kMirrorLimit = size_t(1) << 20;

    MirroredPreferences(Preferences& inner, Browser& browser);

    // The store's copy as the mirror holds it, and back; false for bytes that are not one.
    static std::string Encode(const std::vector<Entry>& entries);
    static bool Decode(const std::string& bytes, std::vector<Entry>& entries);

    // The generation of the last commit.
    int Generation() const { return generation_; }
    // True when start-up found the mirror ahead of the files and wrote it back into the store.
    bool Restored() const { return restored_; }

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
    void RemoveAll() override;
    void BeginGroup() override;
    void EndGroup() override;
    StoreStatus Status() const override { return inner_.Status(); }

private:
    // Restores the mirror when it is ahead of the store's files.
    void Reconcile();
    // Inside the commit's group: numbers it.
    void Stamp();
    // After the commit: the page's copy.
    void Mirror();
    template <typename Write>
    void Commit(Write write);

    Preferences& inner_;
    Browser& browser_;
    bool active_ = false;
    bool restored_ = false;
    // True once a warning told that the mirror is not kept; cleared when it is kept again.
    bool warned_ = false;
    int generation_ = 0;
    int groupDepth_ = 0;
};

}  // namespace platform

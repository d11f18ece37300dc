#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the store came up at start: with the player's values, or without them and why.
enum class StoreStart {
    // The stored values, or a new store where there was none.
    Opened,
    // The file was damaged (or empty) and moved to `aside`; a blank store took its place.
    SetAside,
    // The file could not be opened now; it is untouched, and this run starts blank and keeps
    // nothing.
    Unreadable,
    // This run cannot save: it goes on with what could be read, and keeps nothing it changes.
    NotSaved,
};

struct StoreStatus {
    StoreStart start = StoreStart::Opened;
    std::string file;    // the store's file
    std::string aside;   // where the damaged file went, for SetAside
    std::string reason;  // what went wrong, in the store's words
};

// A flat key-value store of int, float and string entries that survives restarts. Strings are
// byte strings: every byte 0..255, NUL included, comes back unchanged. A key holds one type; a
// getter asked for another type (or a missing key) returns its default.
class Preferences {
public:
    enum class Type { Int, Float, String };
    struct Entry {
        std::string key;
        Type type;
        long long intValue = 0;
        double floatValue = 0;
        std::string stringValue;
    };

    virtual ~Preferences() = default;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = "") const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Makes every earlier write durable (the desktop store is durable after each setter anyway).
    virtual void Save() = 0;
    // Every entry, sorted by key; for support tools.
    virtual std::vector<Entry> AllEntries() const = 0;
    // Removes every entry at once, as if the store had just been made; a kill keeps all or none.
    virtual void RemoveAll() = 0;
    // Writes between BeginGroup and the matching EndGroup reach the disk together when the
    // outermost group ends; a kill in between keeps none of them. Groups nest. Prefer WriteGroup.
    virtual void BeginGroup() = 0;
    virtual void EndGroup() = 0;
    // How the store came up; a store that cannot fail reports Opened.
    virtual StoreStatus Status() const { return {}; }
};

// The writes of one event, made in one commit while this lives.
class WriteGroup {
public:
    explicit WriteGroup(Preferences& store) : store_(store) { store_.BeginGroup(); }
    ~WriteGroup() { store_.EndGroup(); }
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

private:
    Preferences& store_;
};

}  // namespace platform

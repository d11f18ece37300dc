#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The desktop preferences store: one SQLite file, prefs.sqlite3, in the data directory. Every
// setter is on disk (WAL, synchronous=FULL) when it returns, so neither a killed process nor a
// power cut loses a value that was set. Only a damaged file (the database says corrupt or not a
// database, or it is not our store, or it is empty) is set aside as prefs.sqlite3.damaged-<time>
// with a warning, and a fresh store takes its place. A file that cannot be opened just now
// (locked, unreadable, disk full) is tried again a few times and then left untouched: the run goes
// on in memory, with the file's values when they can still be read, and keeps nothing.
class SqlitePreferences : public Preferences {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // How hard start-up tries a file that cannot be opened just now.
    struct OpenPolicy {
        int attempts = 3;
        int busyTimeoutMs = 1000;
        int pauseMs = 200;
        // For a file no other program opens (a browser page's): the store keeps the file locked
        // while it lives, and its log needs no shared memory, which a browser does not have.
        bool exclusive = false;
    };

    explicit SqlitePreferences(const std::string& dataDir) : SqlitePreferences(dataDir, {}) {}
    SqlitePreferences(const std::string& dataDir, const OpenPolicy& policy);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    // Reads every entry of the store in dataDir without changing anything on disk. False with a
    // message in `error` when the file is missing, unreadable or damaged.
    static bool ReadEntries(const std::string& dataDir, std::vector<Entry>& entries,
                            std::string& error);

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetString(std::string_view key, std::string_view value) override;
    void Save() override;
    std::vector<Entry> AllEntries() const override;
    void RemoveAll() override;
    void BeginGroup() override;
    void EndGroup() override;
    StoreStatus Status() const override { return status_; }

    // True when no file could be used and values last only for this run.
    bool InMemory() const { return inMemory_; }
    const std::string& FilePath() const { return path_; }

private:
    struct Statements;
    void Open(const OpenPolicy& policy);
    // Moves the damaged file away and starts a blank store in its place.
    void StartAfresh(const std::string& why);
    // Runs in memory, with the file's values when a reader can still get them.
    void FallBackToMemory(const std::string& why, int busyTimeoutMs);
    void OpenInMemory();
    void Prepare();
    void Close();
    // The row of a key (type in column 0, value in column 1) when it holds the wanted type, else
    // nullptr, with a warning for a value of another type; the statement stays stepped on that
    // row until the next call.
    sqlite3_stmt* Lookup(std::string_view key, const char* type) const;
    // Logs a value that cannot be read as asked, once per key.
    void Warn(std::string_view key, const std::string& what) const;
    void Write(std::string_view key, const char* type,
               const std::function<int(sqlite3_stmt*)>& bind);

    std::string path_;
    bool exclusive_ = false;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    bool inMemory_ = false;
    StoreStatus status_;
    // Keys already reported as holding a value of another type, so a getter called every frame
    // warns once.
    mutable std::set<std::string, std::less<>> warnedKeys_;
    int groupDepth_ = 0;
    // False when the outermost group could not begin a transaction: its writes commit one by one.
    bool groupOpen_ = false;
};

}  // namespace platform

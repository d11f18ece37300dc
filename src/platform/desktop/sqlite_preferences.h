#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The desktop preferences store: one SQLite file, prefs.sqlite3, in the data directory. Every
// setter is on disk (WAL, synchronous=FULL) when it returns, so neither a killed process nor a
// power cut loses a value that was set. A file that cannot be used is set aside as
// prefs.sqlite3.damaged-<time> with a warning and a fresh store takes its place; if no file can be
// made at all the store lives in memory for this run.
class SqlitePreferences : public Preferences {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    explicit SqlitePreferences(const std::string& dataDir);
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
    void BeginGroup() override;
    void EndGroup() override;

    // True when no file could be used and values last only for this run.
    bool InMemory() const { return inMemory_; }
    const std::string& FilePath() const { return path_; }

private:
    struct Statements;
    void OpenInMemory();
    void Prepare();
    void Close();
    // The stored value of a key when it has the wanted type, else nullptr; the statement stays
    // stepped on that row until the next call.
    sqlite3_stmt* Lookup(std::string_view key, const char* type) const;
    void Write(std::string_view key, const char* type,
               const std::function<int(sqlite3_stmt*)>& bind);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    bool inMemory_ = false;
    int groupDepth_ = 0;
    // False when the outermost group could not begin a transaction: its writes commit one by one.
    bool groupOpen_ = false;
};

}  // namespace platform

#include "platform/desktop/sqlite_preferences.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "engine/core/logger.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Logger;

constexpr const char* kIntType = "int";
constexpr const char* kFloatType = "float";
constexpr const char* kStringType = "string";

// Values have no declared type, so SQLite keeps each exactly as bound: INTEGER, REAL or BLOB.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

std::string Message(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : Message(db);
    sqlite3_free(message);
    return false;
}

// Runs a statement that answers with one text row, such as a pragma.
bool QueryText(sqlite3* db, const char* sql, std::string& answer, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = Message(db);
        return false;
    }
    const int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_ROW;
    if (ok) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        answer = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        error = rc == SQLITE_DONE ? std::string("no answer to ") + sql : Message(db);
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The table must be ours: an entries table with exactly the key, type and value columns, or no
// table at all in a new file.
bool CheckSchema(sqlite3* db, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('entries') ORDER BY cid", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        error = Message(db);
        return false;
    }
    std::vector<std::string> columns;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error = Message(db);
        return false;
    }
    if (columns == std::vector<std::string>{"key", "type", "value"})
        return true;
    if (!columns.empty()) {
        error = "the entries table has unexpected columns";
        return false;
    }
    std::string tables;
    if (!QueryText(db, "SELECT count(*) FROM sqlite_master", tables, error))
        return false;
    if (tables != "0") {
        error = "the file holds other tables but no entries table";
        return false;
    }
    return true;
}

// Opens and checks a store file; nullptr with a message when it cannot be used.
sqlite3* OpenChecked(const std::string& path, bool readOnly, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = Message(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // The checks only read, so a file that fails them is set aside untouched.
    std::string answer;
    bool ok = QueryText(db, "PRAGMA quick_check", answer, error);
    if (ok && answer != "ok") {
        error = "integrity check failed: " + answer;
        ok = false;
    }
    if (ok)
        ok = CheckSchema(db, error);
    if (ok && !readOnly) {
        // FULL syncs the log on every commit: a setter that returned survives a power cut too,
        // not only a killed process. Setters are rare enough (menus, level ends) to afford it.
        ok = QueryText(db, "PRAGMA journal_mode=WAL", answer, error) &&
             Exec(db, "PRAGMA synchronous=FULL", error) && Exec(db, kSchema, error);
        if (ok && answer != "wal") {
            error = "cannot switch to write-ahead logging (journal mode " + answer + ")";
            ok = false;
        }
    }
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

// Moves a damaged store out of the way with its write-ahead log, if it still has one, so what is
// left of the data stays together. The shared-memory index is derived data and simply goes.
bool SetAside(const std::string& path, std::string& aside, std::string& error) {
    aside = AsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (fs::exists(path + "-wal", ec))
        fs::rename(path + "-wal", aside + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return true;
}

Preferences::Type TypeFromName(const unsigned char* name, bool& known) {
    const std::string_view text = name ? reinterpret_cast<const char*>(name) : "";
    known = true;
    if (text == kIntType)
        return Preferences::Type::Int;
    if (text == kFloatType)
        return Preferences::Type::Float;
    known = text == kStringType;
    return Preferences::Type::String;
}

bool ReadAll(sqlite3* db, std::vector<Preferences::Entry>& entries, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries ORDER BY key", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        error = Message(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Preferences::Entry e;
        e.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                     size_t(sqlite3_column_bytes(stmt, 0)));
        bool known = false;
        e.type = TypeFromName(sqlite3_column_text(stmt, 1), known);
        if (!known)
            continue;
        if (e.type == Preferences::Type::Int) {
            e.intValue = sqlite3_column_int64(stmt, 2);
        } else if (e.type == Preferences::Type::Float) {
            e.floatValue = sqlite3_column_double(stmt, 2);
        } else {
            const void* blob = sqlite3_column_blob(stmt, 2);
            const int size = sqlite3_column_bytes(stmt, 2);
            if (blob)
                e.stringValue.assign(static_cast<const char*>(blob), size_t(size));
        }
        entries.push_back(std::move(e));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error = Message(db);
        return false;
    }
    return true;
}

// Binding clears a reset statement's earlier values, so a reused statement never leaks one.
void BindKey(sqlite3_stmt* stmt, int index, std::string_view key) {
    sqlite3_bind_text(stmt, index, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

struct SqlitePreferences::Statements {
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* checkpoint = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {has, get, set, checkpoint})
            sqlite3_finalize(s);
    }
};

SqlitePreferences::SqlitePreferences(const std::string& dataDir)
    : path_((fs::path(dataDir) / kFileName).string()) {
    std::error_code ec;
    const bool existed = fs::exists(path_, ec);
    std::string error;
    db_ = OpenChecked(path_, false, error);
    if (!db_ && existed) {
        std::string aside, asideError;
        if (SetAside(path_, aside, asideError)) {
            Logger::Warning("preferences store ", path_, " cannot be used (", error,
                            "); set aside as ", aside, " and starting a fresh store");
            db_ = OpenChecked(path_, false, error);
        } else {
            error += "; setting it aside failed: " + asideError;
        }
    }
    if (!db_) {
        Logger::Warning("cannot create the preferences store ", path_, " (", error,
                        "); settings will last only for this run");
        OpenInMemory();
    }
    Prepare();
}

SqlitePreferences::~SqlitePreferences() {
    Close();
}

void SqlitePreferences::OpenInMemory() {
    inMemory_ = true;
    std::string error;
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Exec(db_, kSchema, error)) {
        Logger::Error("cannot create an in-memory preferences store: ", Message(db_));
    }
}

void SqlitePreferences::Prepare() {
    statements_ = std::make_unique<Statements>();
    auto prepare = [this](const char* sql, sqlite3_stmt** out) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) !=
            SQLITE_OK) {
            Logger::Error("preferences store ", path_, ": cannot prepare \"", sql,
                          "\": ", Message(db_));
        }
    };
    prepare("SELECT 1 FROM entries WHERE key = ?1", &statements_->has);
    prepare("SELECT value FROM entries WHERE key = ?1 AND type = ?2", &statements_->get);
    prepare("INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)",
            &statements_->set);
    if (!inMemory_)
        prepare("PRAGMA wal_checkpoint(PASSIVE)", &statements_->checkpoint);
}

void SqlitePreferences::Close() {
    statements_.reset();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool SqlitePreferences::ReadEntries(const std::string& dataDir, std::vector<Entry>& entries,
                                    std::string& error) {
    const std::string path = (fs::path(dataDir) / kFileName).string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "no preferences store at " + path;
        return false;
    }
    sqlite3* db = OpenChecked(path, true, error);
    if (!db) {
        error = "preferences store " + path + " cannot be read: " + error;
        return false;
    }
    const bool ok = ReadAll(db, entries, error);
    sqlite3_close(db);
    if (!ok)
        error = "preferences store " + path + " cannot be read: " + error;
    return ok;
}

sqlite3_stmt* SqlitePreferences::Lookup(std::string_view key, const char* type) const {
    sqlite3_stmt* stmt = statements_->get;
    if (!stmt)
        return nullptr;
    sqlite3_reset(stmt);
    BindKey(stmt, 1, key);
    sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return stmt;
    if (rc != SQLITE_DONE) {
        Logger::Error("preferences store ", path_, ": cannot read \"", key, "\": ", Message(db_));
    }
    sqlite3_reset(stmt);
    return nullptr;
}

bool SqlitePreferences::HasKey(std::string_view key) const {
    sqlite3_stmt* stmt = statements_->has;
    if (!stmt)
        return false;
    sqlite3_reset(stmt);
    BindKey(stmt, 1, key);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_reset(stmt);
    return found;
}

int SqlitePreferences::GetInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* stmt = Lookup(key, kIntType);
    if (!stmt)
        return defaultValue;
    const int value = sqlite3_column_int(stmt, 0);
    sqlite3_reset(stmt);
    return value;
}

float SqlitePreferences::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* stmt = Lookup(key, kFloatType);
    if (!stmt)
        return defaultValue;
    const float value = float(sqlite3_column_double(stmt, 0));
    sqlite3_reset(stmt);
    return value;
}

std::string SqlitePreferences::GetString(std::string_view key,
                                         std::string_view defaultValue) const {
    sqlite3_stmt* stmt = Lookup(key, kStringType);
    if (!stmt)
        return std::string(defaultValue);
    const void* blob = sqlite3_column_blob(stmt, 0);
    const int size = sqlite3_column_bytes(stmt, 0);
    std::string value = blob ? std::string(static_cast<const char*>(blob), size_t(size)) : "";
    sqlite3_reset(stmt);
    return value;
}

void SqlitePreferences::Write(std::string_view key, const char* type,
                              const std::function<int(sqlite3_stmt*)>& bind) {
    sqlite3_stmt* stmt = statements_->set;
    if (!stmt)
        return;
    sqlite3_reset(stmt);
    BindKey(stmt, 1, key);
    sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
    int rc = bind(stmt);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        Logger::Error("preferences store ", path_, ": cannot save \"", key, "\": ", Message(db_));
    }
    sqlite3_reset(stmt);
}

void SqlitePreferences::SetInt(std::string_view key, int value) {
    Write(key, kIntType, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

void SqlitePreferences::SetFloat(std::string_view key, float value) {
    Write(key, kFloatType,
          [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, double(value)); });
}

void SqlitePreferences::SetString(std::string_view key, std::string_view value) {
    Write(key, kStringType, [value](sqlite3_stmt* s) {
        // A zero-length blob, not NULL, so the empty string stays a string.
        if (value.empty())
            return sqlite3_bind_zeroblob(s, 3, 0);
        return sqlite3_bind_blob(s, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    });
}

void SqlitePreferences::Save() {
    // Every setter is already durable; a checkpoint only keeps the log short.
    sqlite3_stmt* stmt = statements_->checkpoint;
    if (!stmt)
        return;
    sqlite3_reset(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
}

void SqlitePreferences::BeginGroup() {
    if (groupDepth_++ > 0 || !db_)
        return;
    std::string error;
    // IMMEDIATE takes the write lock now, so the commit at the end cannot find the file busy.
    groupOpen_ = Exec(db_, "BEGIN IMMEDIATE", error);
    if (!groupOpen_)
        Logger::Error("preferences store ", path_, ": cannot begin a group of writes: ", error);
}

void SqlitePreferences::EndGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0 || !groupOpen_)
        return;
    groupOpen_ = false;
    std::string error;
    if (!Exec(db_, "COMMIT", error)) {
        Logger::Error("preferences store ", path_, ": cannot commit a group of writes: ", error);
        Exec(db_, "ROLLBACK", error);
    }
}

std::vector<Preferences::Entry> SqlitePreferences::AllEntries() const {
    std::vector<Entry> entries;
    std::string error;
    if (db_ && !ReadAll(db_, entries, error)) {
        Logger::Error("preferences store ", path_, ": cannot list entries: ", error);
    }
    return entries;
}

}  // namespace platform

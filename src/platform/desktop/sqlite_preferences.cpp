#include "platform/desktop/sqlite_preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/core/logger.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Logger;

constexpr const char* kIntType = "int";
constexpr const char* kFloatType = "float";
constexpr const char* kStringType = "string";
// How long a statement waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 2000;

// Values have no declared type, so SQLite keeps each exactly as bound: INTEGER, REAL or BLOB.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

std::string Message(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Why a file could not be opened: damaged for good, or only out of reach just now (locked,
// unreadable, disk full), which the next start may not meet again.
struct OpenFailure {
    std::string message;
    bool damaged = false;
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Fail(OpenFailure& failure, std::string message, int rc) {
    failure.message = std::move(message);
    failure.damaged = IsDamage(rc);
    return false;
}

bool Exec(sqlite3* db, const char* sql, std::string& error, int* result = nullptr) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (result)
        *result = rc;
    if (rc == SQLITE_OK)
        return true;
    error = message ? message : Message(db);
    sqlite3_free(message);
    return false;
}

// Runs a statement that answers with one text row, such as a pragma.
bool QueryText(sqlite3* db, const char* sql, std::string& answer, OpenFailure& failure) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return Fail(failure, Message(db), rc);
    rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_ROW;
    if (ok) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        answer = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc == SQLITE_DONE) {
        Fail(failure, std::string("no answer to ") + sql, rc);
    } else {
        Fail(failure, Message(db), rc);
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The table must be ours: an entries table with exactly the key, type and value columns, or no
// table at all in a new file. Anything else is someone else's file.
bool CheckSchema(sqlite3* db, OpenFailure& failure) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('entries') ORDER BY cid",
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return Fail(failure, Message(db), rc);
    std::vector<std::string> columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return Fail(failure, Message(db), rc);
    if (columns == std::vector<std::string>{"key", "type", "value"})
        return true;
    if (!columns.empty())
        return Fail(failure, "the entries table has unexpected columns", SQLITE_NOTADB);
    std::string tables;
    if (!QueryText(db, "SELECT count(*) FROM sqlite_master", tables, failure))
        return false;
    if (tables != "0")
        return Fail(failure, "the file holds other tables but no entries table", SQLITE_NOTADB);
    return true;
}

// Opens and checks a store file; nullptr with the reason when it cannot be used.
sqlite3* OpenChecked(const std::string& path, bool readOnly, int busyTimeoutMs,
                     OpenFailure& failure, bool exclusive = false) {
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Fail(failure, Message(db), rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // The checks only read, so a file that fails them is set aside untouched.
    std::string answer;
    bool ok = true;
    // Held for good, the lock lets the log's index live in this process's memory, with no
    // shared-memory file beside it; it must be asked for before the first read.
    if (exclusive && !readOnly)
        ok = QueryText(db, "PRAGMA locking_mode=EXCLUSIVE", answer, failure);
    ok = ok && QueryText(db, "PRAGMA quick_check", answer, failure);
    if (ok && answer != "ok")
        ok = Fail(failure, "integrity check failed: " + answer, SQLITE_CORRUPT);
    if (ok)
        ok = CheckSchema(db, failure);
    if (ok && !readOnly) {
        // FULL syncs the log on every commit: a setter that returned survives a power cut too,
        // not only a killed process. Setters are rare enough (menus, level ends) to afford it.
        std::string error;
        int step = SQLITE_OK;
        ok = QueryText(db, "PRAGMA journal_mode=WAL", answer, failure);
        if (ok && !(Exec(db, "PRAGMA synchronous=FULL", error, &step) &&
                    Exec(db, kSchema, error, &step))) {
            ok = Fail(failure, error, step);
        }
        // A file system without shared memory, say: nothing wrong with the file itself.
        if (ok && answer != "wal")
            ok = Fail(failure, "cannot switch to write-ahead logging (journal mode " + answer + ")",
                      SQLITE_CANTOPEN);
    }
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

bool IsEmptyFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec;
}

bool HasLog(const std::string& path) {
    std::error_code ec;
    return fs::exists(path + "-wal", ec);
}

// A new store is made under another name and moved into place whole, so the store's own file is
// never seen empty: an empty one has lost what it held.
sqlite3* CreateStore(const std::string& path, int busyTimeoutMs, OpenFailure& failure,
                     bool exclusive) {
    const std::string fresh = path + ".new";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(fresh + suffix, ec);
    sqlite3* db = OpenChecked(fresh, false, busyTimeoutMs, failure, exclusive);
    if (!db)
        return nullptr;
    // The last connection to close folds the log into the file and removes it.
    sqlite3_close(db);
    // A link fails when another copy of the game made its store meanwhile; that one is kept.
    fs::create_hard_link(fresh, path, ec);
    if (ec && !fs::exists(path, ec))
        fs::rename(fresh, path, ec);
    fs::remove(fresh, ec);
    return OpenChecked(path, false, busyTimeoutMs, failure, exclusive);
}

std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

// Moves a damaged store out of the way with its write-ahead log, if it still has one, so what is
// left of the data stays together. The shared-memory index is derived data and simply goes.
bool SetAside(const std::string& path, std::string& aside, std::string& error) {
    aside = AsideName(path);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::rename(path, aside, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    if (HasLog(path)) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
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

// Whether a value's storage class is what its type column promises; a hand-edited row may not
// be. A whole number is a fine float.
bool HoldsType(const char* type, int kind) {
    if (std::strcmp(type, kIntType) == 0)
        return kind == SQLITE_INTEGER;
    if (std::strcmp(type, kFloatType) == 0)
        return kind == SQLITE_FLOAT || kind == SQLITE_INTEGER;
    return kind == SQLITE_BLOB || kind == SQLITE_TEXT;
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

SqlitePreferences::SqlitePreferences(const std::string& dataDir, const OpenPolicy& policy)
    : path_((fs::path(dataDir) / kFileName).string()), exclusive_(policy.exclusive) {
    status_.file = path_;
    Open(policy);
    if (!statements_)
        Prepare();
}

void SqlitePreferences::Open(const OpenPolicy& policy) {
    // An empty file has lost its header. SQLite would take it for a new store and delete the log
    // beside it, which may hold every value; a log without its file is kept for the same reason.
    std::error_code ec;
    if (IsEmptyFile(path_) || (!fs::exists(path_, ec) && HasLog(path_))) {
        StartAfresh(IsEmptyFile(path_) ? "the file is empty"
                                       : "the file is missing beside its log");
        return;
    }
    OpenFailure failure;
    for (int attempt = 1;; ++attempt) {
        failure = {};
        db_ = fs::exists(path_, ec)
                  ? OpenChecked(path_, false, policy.busyTimeoutMs, failure, exclusive_)
                  : CreateStore(path_, policy.busyTimeoutMs, failure, exclusive_);
        if (db_)
            return;
        if (failure.damaged) {
            StartAfresh(failure.message);
            return;
        }
        if (attempt >= policy.attempts)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(policy.pauseMs * attempt));
    }
    FallBackToMemory(failure.message, policy.busyTimeoutMs);
}

void SqlitePreferences::StartAfresh(const std::string& why) {
    std::string aside, asideError;
    if (!SetAside(path_, aside, asideError)) {
        FallBackToMemory(why + "; setting it aside failed: " + asideError, kBusyTimeoutMs);
        return;
    }
    status_.start = StoreStart::SetAside;
    status_.aside = aside;
    status_.reason = why;
    Logger::Warning("preferences store ", path_, " is damaged (", why, "); set aside as ", aside,
                    " and starting a fresh store");
    OpenFailure failure;
    db_ = CreateStore(path_, kBusyTimeoutMs, failure, exclusive_);
    if (!db_) {
        Logger::Warning("cannot create the preferences store ", path_, " (", failure.message,
                        "); settings will last only for this run");
        OpenInMemory();
    }
}

void SqlitePreferences::FallBackToMemory(const std::string& why, int busyTimeoutMs) {
    OpenInMemory();
    Prepare();
    std::error_code ec;
    const bool existed = fs::exists(path_, ec);
    status_.reason = why;
    status_.start = existed ? StoreStart::Unreadable : StoreStart::NotSaved;
    if (!existed) {
        Logger::Warning("cannot create the preferences store ", path_, " (", why,
                        "); settings will last only for this run");
        return;
    }
    // Another program may only be holding the write lock: what can still be read is this run's.
    std::vector<Entry> entries;
    OpenFailure failure;
    if (sqlite3* reader = OpenChecked(path_, true, busyTimeoutMs, failure)) {
        std::string error;
        if (ReadAll(reader, entries, error)) {
            status_.start = StoreStart::NotSaved;
            for (const Entry& e : entries) {
                // Kept as stored, even a number too wide for GetInt, which reports it itself.
                if (e.type == Type::Int)
                    Write(e.key, kIntType, [v = e.intValue](sqlite3_stmt* st) {
                        return sqlite3_bind_int64(st, 3, v);
                    });
                else if (e.type == Type::Float)
                    SetFloat(e.key, float(e.floatValue));
                else
                    SetString(e.key, e.stringValue);
            }
        }
        sqlite3_close(reader);
    }
    Logger::Warning("preferences store ", path_, " cannot be opened now (", why, "); ",
                    status_.start == StoreStart::NotSaved
                        ? "playing on with its values in memory"
                        : "playing on with a blank store in memory",
                    ", and nothing of this run is written over the file");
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
    prepare("SELECT type, value FROM entries WHERE key = ?1", &statements_->get);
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
    // Opening an empty file would delete the log beside it.
    if (IsEmptyFile(path)) {
        error = "preferences store " + path + " is empty";
        return false;
    }
    OpenFailure failure;
    sqlite3* db = OpenChecked(path, true, kBusyTimeoutMs, failure);
    if (!db) {
        error = "preferences store " + path + " cannot be read: " + failure.message;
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
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string storedType = stored ? stored : "";
        const int kind = sqlite3_column_type(stmt, 1);
        if (storedType == type && HoldsType(type, kind))
            return stmt;
        sqlite3_reset(stmt);
        const std::string wanted =
            std::string(std::strcmp(type, kIntType) == 0 ? "an " : "a ") + type;
        Warn(key,
             (storedType == type ? "is marked " + wanted + " but its value is not one"
                                 : "holds " + (storedType.empty() ? "no type" : "a " + storedType) +
                                       ", not " + wanted) +
                 "; the default is used");
        return nullptr;
    }
    if (rc != SQLITE_DONE) {
        Logger::Error("preferences store ", path_, ": cannot read \"", key, "\": ", Message(db_));
    }
    sqlite3_reset(stmt);
    return nullptr;
}

void SqlitePreferences::Warn(std::string_view key, const std::string& what) const {
    if (!warnedKeys_.emplace(key).second)
        return;
    Logger::Warning("preferences store ", path_, ": \"", key, "\" ", what);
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
    const sqlite3_int64 stored = sqlite3_column_int64(stmt, 1);
    sqlite3_reset(stmt);
    // Cutting a wider number to 32 bits would make any value of it; the nearest int is the
    // closest truth.
    if (stored > INT_MAX || stored < INT_MIN) {
        Warn(key, "holds " + std::to_string(stored) + ", beyond an int; read as the nearest int");
        return stored > 0 ? INT_MAX : INT_MIN;
    }
    return int(stored);
}

float SqlitePreferences::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* stmt = Lookup(key, kFloatType);
    if (!stmt)
        return defaultValue;
    const float value = float(sqlite3_column_double(stmt, 1));
    sqlite3_reset(stmt);
    return value;
}

std::string SqlitePreferences::GetString(std::string_view key,
                                         std::string_view defaultValue) const {
    sqlite3_stmt* stmt = Lookup(key, kStringType);
    if (!stmt)
        return std::string(defaultValue);
    const void* blob = sqlite3_column_blob(stmt, 1);
    const int size = sqlite3_column_bytes(stmt, 1);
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

void SqlitePreferences::RemoveAll() {
    if (!db_)
        return;
    // One statement is one transaction of its own, or a part of the open group's.
    std::string error;
    if (!Exec(db_, "DELETE FROM entries", error))
        Logger::Error("preferences store ", path_, ": cannot remove the entries: ", error);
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

#include "platform/desktop/sqlite_preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/logger.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Logger;
using engine::LogLevel;

std::string EveryByte() {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    return all;
}

// Silences stderr for a test that expects warnings, and counts them.
class QuietLog {
public:
    QuietLog() : warnings_(Logger::Count(LogLevel::Warning)) { Logger::SetStderr(false); }
    ~QuietLog() { Logger::SetStderr(true); }
    int Warnings() const { return Logger::Count(LogLevel::Warning) - warnings_; }

private:
    int warnings_;
};

std::vector<std::string> AsideFiles(const tests::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite3.damaged-", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Quick retries, so a test of a file out of reach does not wait as long as the game would.
constexpr SqlitePreferences::OpenPolicy kQuick{2, 50, 10};

void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqlitePreferences, EveryValueComesBackUnchangedAfterReopening) {
    struct Case {
        const char* key;
        Preferences::Type type;
        int i = 0;
        float f = 0;
        std::string s;
    };
    const Case cases[] = {
        {"zero", Preferences::Type::Int, 0, 0, ""},
        {"min", Preferences::Type::Int, INT_MIN, 0, ""},
        {"max", Preferences::Type::Int, INT_MAX, 0, ""},
        {"negative", Preferences::Type::Int, -7, 0, ""},
        {"tenth", Preferences::Type::Float, 0, 0.1f, ""},
        {"tiny", Preferences::Type::Float, 0, std::numeric_limits<float>::denorm_min(), ""},
        {"huge", Preferences::Type::Float, 0, -std::numeric_limits<float>::max(), ""},
        {"infinite", Preferences::Type::Float, 0, std::numeric_limits<float>::infinity(), ""},
        {"empty", Preferences::Type::String, 0, 0, ""},
        {"nul", Preferences::Type::String, 0, 0, std::string(1, '\0')},
        {"nuls", Preferences::Type::String, 0, 0, std::string("\0a\0\0b\0", 6)},
        {"bytes", Preferences::Type::String, 0, 0, EveryByte()},
        {"not utf-8", Preferences::Type::String, 0, 0, "\xff\xfe\xc3("},
        {"quote'; DROP TABLE entries; --", Preferences::Type::String, 0, 0, "x'); --"},
    };
    tests::TempDir dir;
    auto check = [&](const Preferences& store) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_TRUE(store.HasKey(c.key));
            switch (c.type) {
                case Preferences::Type::Int:
                    EXPECT_EQ(store.GetInt(c.key, 12345), c.i);
                    break;
                case Preferences::Type::Float:
                    EXPECT_EQ(store.GetFloat(c.key, 12345.0f), c.f);
                    break;
                case Preferences::Type::String:
                    EXPECT_EQ(store.GetString(c.key, "default"), c.s);
                    break;
            }
        }
    };
    {
        SqlitePreferences store(dir.Path());
        ASSERT_FALSE(store.InMemory());
        for (const Case& c : cases) {
            switch (c.type) {
                case Preferences::Type::Int:
                    store.SetInt(c.key, c.i);
                    break;
                case Preferences::Type::Float:
                    store.SetFloat(c.key, c.f);
                    break;
                case Preferences::Type::String:
                    store.SetString(c.key, c.s);
                    break;
            }
        }
        check(store);
    }
    SqlitePreferences reopened(dir.Path());
    check(reopened);
    EXPECT_EQ(reopened.AllEntries().size(), std::size(cases));
}

TEST(SqlitePreferences, TypesAreKeptApartAndMissingKeysGiveTheDefault) {
    tests::TempDir dir;
    SqlitePreferences store(dir.Path());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 3), 3);
    EXPECT_EQ(store.GetString("a", std::string_view("d\0f", 3)), std::string("d\0f", 3));
    store.SetInt("a", 5);
    EXPECT_EQ(store.GetFloat("a", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("a", "s"), "s");
    // A key holds one type: writing another replaces it.
    store.SetString("a", "text");
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_EQ(store.GetString("a"), "text");
    store.SetFloat("b", 2.5f);
    store.SetInt("0", 1);
    const std::vector<Preferences::Entry> all = store.AllEntries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "0");
    EXPECT_EQ(all[1].key, "a");
    EXPECT_EQ(all[1].type, Preferences::Type::String);
    EXPECT_EQ(all[2].type, Preferences::Type::Float);
    EXPECT_EQ(all[2].floatValue, 2.5);
}

TEST(SqlitePreferences, UnusableFileIsSetAsideWithAWarningAndAFreshStoreTakesOver) {
    struct Case {
        const char* name;
        std::function<void(const tests::TempDir&)> damage;
    };
    const Case cases[] = {
        {"garbage",
         [](const tests::TempDir& d) {
             d.Write("prefs.sqlite3", std::string(5000, 'x') + "not a database");
         }},
        {"other tables",
         [](const tests::TempDir& d) {
             RunSql(d.File("prefs.sqlite3"), "CREATE TABLE scores(level INTEGER, score INTEGER)");
         }},
        {"wrong columns",
         [](const tests::TempDir& d) {
             RunSql(d.File("prefs.sqlite3"), "CREATE TABLE entries(key TEXT, value)");
         }},
        {"truncated",
         [](const tests::TempDir& d) {
             {
                 SqlitePreferences store(d.Path());
                 for (int i = 0; i < 400; ++i) {
                     store.SetString("k" + std::to_string(i), std::string(200, char('a' + i % 26)));
                 }
             }
             fs::resize_file(d.File("prefs.sqlite3"), 4096 * 3 + 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tests::TempDir dir;
        c.damage(dir);
        const std::string before = dir.Read("prefs.sqlite3");
        QuietLog log;
        std::string aside;
        {
            SqlitePreferences store(dir.Path());
            EXPECT_EQ(log.Warnings(), 1);
            EXPECT_NE(Logger::LastMessage().find(dir.File("prefs.sqlite3")), std::string::npos)
                << Logger::LastMessage();
            EXPECT_FALSE(store.InMemory());
            EXPECT_TRUE(store.AllEntries().empty());
            EXPECT_EQ(store.Status().start, StoreStart::SetAside);
            aside = store.Status().aside;
            store.SetInt("after", 1);
        }
        ASSERT_EQ(AsideFiles(dir), std::vector<std::string>{fs::path(aside).filename().string()});
        EXPECT_EQ(dir.Read(AsideFiles(dir)[0]), before);
        // The fresh file is a working store, and opening it again warns no more.
        SqlitePreferences again(dir.Path());
        EXPECT_EQ(again.GetInt("after"), 1);
        EXPECT_EQ(again.Status().start, StoreStart::Opened);
        EXPECT_EQ(log.Warnings(), 1);
    }
}

// Every file of the store's folder with its size and a hash of its bytes (short enough to read
// in a failure); a directory shows as "<dir>".
std::map<std::string, std::string> Folder(const tests::TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        const std::string bytes = e.is_directory() ? "" : dir.Read(name);
        files[name] = e.is_directory() ? "<dir>"
                                       : std::to_string(bytes.size()) + " bytes, hash " +
                                             std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// A store whose file cannot be opened just now (another program holds it, or it cannot be read)
// is not damaged: it is left exactly as it was, the run goes on in memory with whatever could
// still be read and writes nothing over it, and the progress is back once the cause is gone.
TEST(SqlitePreferences, AFileOutOfReachIsLeftUntouchedAndComesBackLater) {
    struct Case {
        const char* name;
        // Puts the store out of reach; the returned connection (if any) holds it until closed.
        std::function<sqlite3*(const tests::TempDir&)> block;
        StoreStart start;
        int levelSeen;  // what the run reads for "lvl" while the file is out of reach
    };
    auto openRaw = [](const std::string& path) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        return db;
    };
    const Case cases[] = {
        {"exclusive lock",
         [&](const tests::TempDir& d) {
             {
                 SqlitePreferences store(d.Path());
                 store.SetInt("lvl", 7);
             }
             sqlite3* db = openRaw(d.File("prefs.sqlite3"));
             EXPECT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             return db;
         },
         StoreStart::Unreadable, 0},
        {"a folder where the file belongs",
         [](const tests::TempDir& d) -> sqlite3* {
             fs::create_directory(d.File("prefs.sqlite3"));
             return nullptr;
         },
         StoreStart::Unreadable, 0},
        // An older file in rollback mode that another program is writing: it can still be read.
        {"write lock in rollback mode",
         [&](const tests::TempDir& d) {
             RunSql(d.File("prefs.sqlite3"),
                    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                    "value); INSERT INTO entries VALUES('lvl', 'int', 7)");
             sqlite3* db = openRaw(d.File("prefs.sqlite3"));
             EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO entries VALUES('x','int',1)",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             return db;
         },
         StoreStart::NotSaved, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tests::TempDir dir;
        sqlite3* holder = c.block(dir);
        const std::map<std::string, std::string> before = Folder(dir);
        QuietLog log;
        {
            SqlitePreferences store(dir.Path(), kQuick);
            EXPECT_TRUE(store.InMemory());
            EXPECT_EQ(store.Status().start, c.start);
            EXPECT_EQ(store.Status().file, dir.File("prefs.sqlite3"));
            EXPECT_FALSE(store.Status().reason.empty());
            EXPECT_EQ(log.Warnings(), 1);
            EXPECT_NE(Logger::LastMessage().find("nothing of this run is written"),
                      std::string::npos)
                << Logger::LastMessage();
            EXPECT_EQ(store.GetInt("lvl"), c.levelSeen);
            store.SetInt("lvl", 99);
            WriteGroup group(store);
            store.SetInt("gm", 1);
        }
        EXPECT_EQ(Folder(dir), before);
        if (holder)
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        if (std::string(c.name) == "a folder where the file belongs")
            continue;
        SqlitePreferences later(dir.Path(), kQuick);
        EXPECT_EQ(later.Status().start, StoreStart::Opened);
        EXPECT_EQ(later.GetInt("lvl"), 7);
        EXPECT_FALSE(later.HasKey("gm"));
        EXPECT_TRUE(AsideFiles(dir).empty());
    }
}

// An empty store file has lost its header, and SQLite opening it would delete the write-ahead
// log beside it, which can hold every value. Both are set aside untouched, as they are when the
// log has lost its file, and the player is told where.
TEST(SqlitePreferences, AnEmptyFileIsSetAsideWithItsLogBeforeItCanBeOpened) {
    for (const bool keepEmptyFile : {true, false}) {
        SCOPED_TRACE(keepEmptyFile ? "empty file" : "no file");
        tests::TempDir dir;
        std::string log;
        {
            SqlitePreferences store(dir.Path());
            store.SetInt("lvl", 7);
            log = dir.Read("prefs.sqlite3-wal");
        }
        ASSERT_FALSE(log.empty());
        if (keepEmptyFile)
            dir.Write("prefs.sqlite3", "");
        else
            fs::remove(dir.File("prefs.sqlite3"));
        dir.Write("prefs.sqlite3-wal", log);
        QuietLog quiet;
        SqlitePreferences store(dir.Path());
        EXPECT_EQ(quiet.Warnings(), 1);
        EXPECT_FALSE(store.InMemory());
        EXPECT_EQ(store.Status().start, StoreStart::SetAside);
        EXPECT_FALSE(store.HasKey("lvl"));
        ASSERT_FALSE(store.Status().aside.empty());
        EXPECT_EQ(fs::path(store.Status().aside).parent_path(), fs::path(dir.Path()));
        EXPECT_EQ(dir.Read(fs::path(store.Status().aside).filename().string() + "-wal"), log);
        EXPECT_EQ(fs::exists(store.Status().aside), keepEmptyFile);
        store.SetInt("gm", 1);
        std::vector<Preferences::Entry> entries;
        std::string error;
        EXPECT_TRUE(SqlitePreferences::ReadEntries(dir.Path(), entries, error)) << error;
    }
}

// A value that cannot be read as asked is not taken silently: a row of another type or with a
// malformed value gives the default, and a number too wide for an int the nearest int, each with
// one warning per key however often it is read.
TEST(SqlitePreferences, AValueOfAnotherTypeOrTooWideIsReadSafelyWithOneWarning) {
    tests::TempDir dir;
    { SqlitePreferences create(dir.Path()); }
    RunSql(dir.File("prefs.sqlite3"),
           "INSERT INTO entries VALUES('big', 'int', 5000000000), ('low', 'int', -5000000000), "
           "('text', 'int', '12'), ('f', 'float', 2.5), ('s', 'string', x'6869'), "
           "('null', 'string', NULL), ('whole', 'float', 3)");
    SqlitePreferences store(dir.Path());
    QuietLog log;
    struct Case {
        const char* key;
        std::function<bool()> read;
        int warnings;
    };
    const Case cases[] = {
        {"big", [&] { return store.GetInt("big", 1) == INT_MAX; }, 1},
        {"low", [&] { return store.GetInt("low", 1) == INT_MIN; }, 1},
        {"text", [&] { return store.GetInt("text", -1) == -1; }, 1},
        {"float as int", [&] { return store.GetInt("f", -1) == -1; }, 1},
        {"string as float", [&] { return store.GetFloat("s", 0.5f) == 0.5f; }, 1},
        {"null string", [&] { return store.GetString("null", "d") == "d"; }, 1},
        {"whole float", [&] { return store.GetFloat("whole", 0) == 3.0f; }, 0},
        {"missing", [&] { return store.GetInt("missing", 4) == 4; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int before = log.Warnings();
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(c.read());
        EXPECT_EQ(log.Warnings() - before, c.warnings) << Logger::LastMessage();
    }
    EXPECT_EQ(store.GetString("s"), "hi");
}

TEST(SqlitePreferences, FallsBackToMemoryWhenNoFileCanBeMade) {
    tests::TempDir dir;
    dir.Write("blocker", "a file where the data directory should be");
    QuietLog log;
    SqlitePreferences store(dir.File("blocker") + "/data", kQuick);
    EXPECT_TRUE(store.InMemory());
    EXPECT_EQ(store.Status().start, StoreStart::NotSaved);
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_NE(Logger::LastMessage().find("blocker/data/prefs.sqlite3"), std::string::npos);
    store.SetString("s", std::string("a\0b", 3));
    EXPECT_EQ(store.GetString("s"), std::string("a\0b", 3));
    store.Save();
}

TEST(SqlitePreferences, ReadEntriesLooksWithoutChangingAnything) {
    tests::TempDir dir;
    std::vector<Preferences::Entry> entries;
    std::string error;
    EXPECT_FALSE(SqlitePreferences::ReadEntries(dir.Path(), entries, error));
    EXPECT_FALSE(fs::exists(dir.File("prefs.sqlite3")));
    {
        SqlitePreferences store(dir.Path());
        store.SetInt("lvl", 4);
        // Read while the store is open, as a support tool would next to a running game.
        ASSERT_TRUE(SqlitePreferences::ReadEntries(dir.Path(), entries, error)) << error;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].intValue, 4);
    }
    dir.Write("prefs.sqlite3", "garbage");
    entries.clear();
    EXPECT_FALSE(SqlitePreferences::ReadEntries(dir.Path(), entries, error));
    EXPECT_NE(error.find("prefs.sqlite3"), std::string::npos);
    EXPECT_EQ(dir.Read("prefs.sqlite3"), "garbage");
    EXPECT_TRUE(AsideFiles(dir).empty());
}

// A group of writes lands whole or not at all: a process that dies inside it leaves the old
// values, one that closes it leaves every new one, and an inner group commits nothing by itself.
TEST(SqlitePreferences, AGroupOfWritesLandsWholeOrNotAtAll) {
    tests::TempDir dir;
    {
        SqlitePreferences store(dir.Path());
        store.SetInt("gm", 0);
        store.SetInt("lvl", 3);
    }
    auto writeInChild = [&](bool closeGroup) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlitePreferences store(dir.Path());
            store.BeginGroup();
            store.SetInt("gm", 1);
            {
                WriteGroup inner(store);
                store.SetInt("lvl", 0);
            }
            if (closeGroup)
                store.EndGroup();
            _exit(0);  // no destructor: a group left open is a killed process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
    };

    writeInChild(false);
    {
        SqlitePreferences store(dir.Path());
        EXPECT_EQ(store.GetInt("gm"), 0);
        EXPECT_EQ(store.GetInt("lvl"), 3);
    }
    writeInChild(true);
    SqlitePreferences store(dir.Path());
    EXPECT_EQ(store.GetInt("gm"), 1);
    EXPECT_EQ(store.GetInt("lvl"), 0);
}

// A browser page's store: no shared memory beside the log, and the same file either way.
TEST(SqlitePreferences, AnExclusiveStoreNeedsNoSharedMemoryAndKeepsItsValues) {
    tests::TempDir dir;
    SqlitePreferences::OpenPolicy exclusive;
    exclusive.exclusive = true;
    for (int run = 0; run < 2; ++run) {
        SqlitePreferences store(dir.Path(), exclusive);
        ASSERT_FALSE(store.InMemory());
        if (run == 0) {
            store.SetInt("level", 12);
            WriteGroup group(store);
            store.SetString("name", EveryByte());
            store.SetFloat("volume", 0.25f);
        }
        EXPECT_EQ(store.GetInt("level"), 12) << run;
        EXPECT_EQ(store.GetString("name"), EveryByte()) << run;
        EXPECT_EQ(store.GetFloat("volume"), 0.25f) << run;
        EXPECT_FALSE(fs::exists(store.FilePath() + "-shm")) << run;
    }
    SqlitePreferences shared(dir.Path());
    EXPECT_EQ(shared.GetInt("level"), 12) << "the desktop store reads the same file";
}

}  // namespace
}  // namespace platform

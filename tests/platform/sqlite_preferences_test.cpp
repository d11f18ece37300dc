#include "platform/desktop/sqlite_preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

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
        {
            SqlitePreferences store(dir.Path());
            EXPECT_EQ(log.Warnings(), 1);
            EXPECT_NE(Logger::LastMessage().find(dir.File("prefs.sqlite3")), std::string::npos)
                << Logger::LastMessage();
            EXPECT_FALSE(store.InMemory());
            EXPECT_TRUE(store.AllEntries().empty());
            store.SetInt("after", 1);
        }
        const std::vector<std::string> aside = AsideFiles(dir);
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(dir.Read(aside[0]), before);
        // The fresh file is a working store, and opening it again warns no more.
        SqlitePreferences again(dir.Path());
        EXPECT_EQ(again.GetInt("after"), 1);
        EXPECT_EQ(log.Warnings(), 1);
    }
}

TEST(SqlitePreferences, FallsBackToMemoryWhenNoFileCanBeMade) {
    tests::TempDir dir;
    dir.Write("blocker", "a file where the data directory should be");
    QuietLog log;
    SqlitePreferences store(dir.File("blocker") + "/data");
    EXPECT_TRUE(store.InMemory());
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

}  // namespace
}  // namespace platform

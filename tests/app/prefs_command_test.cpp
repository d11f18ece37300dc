/*
 * Tests the commands that print, reset and set stored preferences, each called directly with a
 * data folder and string streams. Most tests fill a store inside an inner block, so that it is
 * closed before the command opens the same folder. Afterwards they look at the exit code, at both
 * streams and at the file itself. Code 0 is success, 1 means the store could not be used, and 2
 * means the type or the value was refused.
 */
#include "app/prefs_command.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/desktop/sqlite_preferences.h"
#include "platform/temp_dir.h"

namespace app {
namespace {

TEST(PrefsCommand, PrintsEveryEntryAsValidJsonWithEveryByteEscaped) {
    tests::TempDir dir;
    {
        platform::SqlitePreferences store(dir.Path());
        store.SetInt("crl", 3);
        store.SetFloat("mvl", 0.5f);
        // JSON has no number for infinity, so it is printed as the string "Infinity" to keep the
        // output valid.
        store.SetFloat("bad", std::numeric_limits<float>::infinity());
        // The explicit length keeps the zero byte; without it the string would end after "0".
        store.SetString("str", std::string("\x30\x00\x12", 3));
        store.SetString("txt", "say \"hi\"\\\n\xff");
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand(dir.Path(), out, err), 0);
    EXPECT_EQ(err.str(), "");
    // The entries come out sorted by key, not in the order they were stored: "bad" was written
    // third and is printed first.
    EXPECT_EQ(out.str(),
              "[\n"
              "  {\"key\": \"bad\", \"type\": \"float\", \"value\": \"Infinity\"},\n"
              "  {\"key\": \"crl\", \"type\": \"int\", \"value\": 3},\n"
              "  {\"key\": \"mvl\", \"type\": \"float\", \"value\": 0.5},\n"
              "  {\"key\": \"str\", \"type\": \"string\", \"value\": \"0\\u0000\\u0012\"},\n"
              "  {\"key\": \"txt\", \"type\": \"string\", \"value\": "
              "\"say \\\"hi\\\"\\\\\\u000a\\u00ff\"}\n"
              "]\n");
    // Each \u00XX stands for the byte XX, so the bytes can be read back.
    const nlohmann::json parsed = nlohmann::json::parse(out.str());
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed[3]["value"].get<std::string>(), std::string("0\0\x12", 3));
}

TEST(PrefsCommand, TheLeaderboardTokenIsNeverPrinted) {
    tests::TempDir dir;
    {
        platform::SqlitePreferences store(dir.Path());
        // An ordinary string under a neighbouring key is still shown, so the hiding depends on the
        // key and not on the type.
        store.SetString("wpi", "p_0123");
        store.SetString("wtk", "0f1e2d3c4b5a");
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand(dir.Path(), out, err), 0);
    // The key stays in the list so that one can see a token is stored, while its value is replaced
    // by a fixed text.
    EXPECT_EQ(out.str(),
              "[\n"
              "  {\"key\": \"wpi\", \"type\": \"string\", \"value\": \"p_0123\"},\n"
              "  {\"key\": \"wtk\", \"type\": \"string\", \"value\": \"(secret)\"}\n"
              "]\n");
}

TEST(PrefsCommand, EveryByteValueRoundTripsThroughTheEscapes) {
    tests::TempDir dir;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    {
        platform::SqlitePreferences store(dir.Path());
        store.SetString("all", all);
    }
    std::ostringstream out, err;
    ASSERT_EQ(RunPrefsCommand(dir.Path(), out, err), 0);
    // The output is plain ASCII, so no terminal or encoding setting can change the bytes on their
    // way.
    for (unsigned char c : out.str())
        EXPECT_LT(c, 0x80);
    // Code points 0..255 map one to one onto the stored bytes.
    const std::string utf8 = nlohmann::json::parse(out.str())[0]["value"].get<std::string>();
    std::u32string points;
    // The JSON parser returns UTF-8, where code points from 128 to 255 take two bytes. The loop
    // joins them again: for 0xC3 0xA9, the low five bits of the first give 3, shifted by six 0xC0,
    // and the low six bits of the second add 0x29, which makes 0xE9.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            points.push_back(c);
        } else {
            points.push_back(char32_t(((c & 0x1f) << 6) | (utf8[++i] & 0x3f)));
        }
    }
    ASSERT_EQ(points.size(), 256u);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(points[i], char32_t(i));
}

TEST(PrefsCommand, MissingStoreIsEmptyAndDamagedStoreFailsWithoutBeingMoved) {
    tests::TempDir dir;
    std::ostringstream out, err;
    // A folder without a store is a normal state: the command prints an empty list and must not
    // create the file just by looking.
    EXPECT_EQ(RunPrefsCommand(dir.Path(), out, err), 0);
    EXPECT_EQ(out.str(), "[]\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.sqlite3")));

    dir.Write("prefs.sqlite3", "this is not a database at all, just some words");
    std::ostringstream out2, err2;
    EXPECT_EQ(RunPrefsCommand(dir.Path(), out2, err2), 1);
    EXPECT_EQ(out2.str(), "");
    EXPECT_NE(err2.str().find(dir.File("prefs.sqlite3")), std::string::npos) << err2.str();
    // The damaged file has to keep its content, since it may be all that is left of the player's
    // data.
    EXPECT_EQ(dir.Read("prefs.sqlite3"), "this is not a database at all, just some words");
    // A single file in the folder means that no copy or renamed version was put beside the damaged
    // one.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += !e.is_directory();
    EXPECT_EQ(files, 1u);
}

TEST(PrefsCommand, ResetEmptiesTheStoreAndLeavesAMissingOrDamagedOneAlone) {
    enum class Start { Saved, Missing, Damaged };
    for (Start start : {Start::Saved, Start::Missing, Start::Damaged}) {
        SCOPED_TRACE(int(start));
        tests::TempDir dir;
        // Nothing is prepared for Start::Missing, so the folder stays empty.
        if (start == Start::Saved) {
            platform::SqlitePreferences store(dir.Path());
            store.SetInt("lvl", 12);
            store.SetString("str", "\x33\x30");
            store.SetFloat("mvl", 0.25f);
        } else if (start == Start::Damaged) {
            dir.Write("prefs.sqlite3", "not a database");
        }
        std::ostringstream out, err;
        const int code = RunResetCommand(dir.Path(), out, err);
        switch (start) {
            case Start::Saved: {
                EXPECT_EQ(code, 0) << err.str();
                std::vector<platform::Preferences::Entry> entries;
                std::string error;
                // Reads the entries without constructing a store, and reports a failure instead of
                // passing it off as an empty list.
                ASSERT_TRUE(platform::SqlitePreferences::ReadEntries(dir.Path(), entries, error));
                EXPECT_TRUE(entries.empty());
                break;
            }
            case Start::Missing:
                EXPECT_EQ(code, 0);
                // Resetting nothing succeeds, but it must not leave a new empty store behind.
                EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.sqlite3")));
                break;
            case Start::Damaged:
                EXPECT_EQ(code, 1);
                EXPECT_NE(err.str().find("tiletray reset"), std::string::npos) << err.str();
                EXPECT_EQ(dir.Read("prefs.sqlite3"), "not a database");
                break;
        }
    }
}

TEST(PrefsCommand, SetStoresEachTypeAndRefusesWhatItCannotRead) {
    tests::TempDir dir;
    std::ostringstream err;
    EXPECT_EQ(RunPrefsSet(dir.Path(), "lvl", "int", "12", err), 0);
    EXPECT_EQ(RunPrefsSet(dir.Path(), "mvl", "float", "0.25", err), 0);
    EXPECT_EQ(RunPrefsSet(dir.Path(), "ldb", "string", "Mia:42:2024-02-20", err), 0);
    // Two hex digits make one byte: 30 is "0", 00 the zero byte and 3f is "?". This allows values
    // that cannot be typed as an argument.
    EXPECT_EQ(RunPrefsSet(dir.Path(), "str", "hex", "30003f", err), 0);
    EXPECT_EQ(err.str(), "");
    {
        // Reopening the store shows that the values reached the disk and kept their types.
        platform::SqlitePreferences store(dir.Path());
        EXPECT_EQ(store.GetInt("lvl"), 12);
        EXPECT_FLOAT_EQ(store.GetFloat("mvl"), 0.25f);
        EXPECT_EQ(store.GetString("ldb"), "Mia:42:2024-02-20");
        EXPECT_EQ(store.GetString("str"), std::string("0\0?", 3));
    }
    struct Bad {
        const char* type;
        const char* value;
    };
    // In order: characters after the number, no number at all, an odd count of hex digits, letters
    // that are not hex digits, and a type that does not exist.
    for (const Bad& bad : {Bad{"int", "12x"}, Bad{"float", ""}, Bad{"hex", "3"}, Bad{"hex", "zz"},
                           Bad{"bool", "1"}}) {
        std::ostringstream why;
        EXPECT_EQ(RunPrefsSet(dir.Path(), "k", bad.type, bad.value, why), 2) << bad.type;
        EXPECT_NE(why.str(), "") << bad.type;
    }
    // A refused value must not leave its key behind, not even with a default.
    EXPECT_FALSE(platform::SqlitePreferences(dir.Path()).HasKey("k"));
}

// A set that cannot keep its value says so and leaves the file as it is: a damaged store is not
// set aside behind the player's back, and a store out of reach is not written in memory only.
TEST(PrefsCommand, SetFailsWhenTheStoreCannotKeepTheValueAndLeavesTheFileAlone) {
    {
        tests::TempDir dir;
        dir.Write("prefs.sqlite3", "this is not a database at all, just some words");
        std::ostringstream err;
        // Code 1 and not 2: the value itself was fine, the store could not take it.
        EXPECT_EQ(RunPrefsSet(dir.Path(), "lvl", "int", "12", err), 1);
        EXPECT_NE(err.str().find(dir.File("prefs.sqlite3")), std::string::npos) << err.str();
        EXPECT_EQ(dir.Read("prefs.sqlite3"), "this is not a database at all, just some words");
    }
    {
        tests::TempDir dir;
        // A folder where the file belongs cannot be opened, as root too.
        std::filesystem::create_directory(dir.File("prefs.sqlite3"));
        std::ostringstream err;
        EXPECT_EQ(RunPrefsSet(dir.Path(), "lvl", "int", "12", err), 1);
        EXPECT_NE(err.str(), "");
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("prefs.sqlite3")));
    }
}

}  // namespace
}  // namespace app

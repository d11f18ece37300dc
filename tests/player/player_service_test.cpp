/*
 * Fixes how the player's progress and settings are kept in the key-value store: their keys and
 * types, the values read when a key is absent, and the text forms of stars, scores, lists and
 * days. Tests write through the service and read the raw store, or write the raw store and read
 * through the service, so the format is held from both sides. Values are read from the store at
 * each call, which lets a test change them behind the service. The last test repeats some of the
 * calls on a SQLite store that is closed and opened again.
 */
#include "player/player_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/fake/fake_preferences.h"
#include "platform/temp_dir.h"

namespace game {
namespace {

using Bytes = std::vector<uint8_t>;

// Adds one character at a time, so a 0x00 is kept as a character; a string made from a plain
// literal would end at it.
std::string Chars(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes)
        s.push_back(char(c));
    return s;
}

class PlayerServiceTest : public ::testing::Test {
protected:
    // Declared before the service built on it: members are constructed in this order and destroyed
    // in reverse.
    platform::FakePreferences store;
    PlayerService player{store};
};

TEST_F(PlayerServiceTest, FreshStoreGivesEveryDefaultAndWritesNothing) {
    EXPECT_FLOAT_EQ(player.GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(player.GetSoundVolume(), 1.0f);
    EXPECT_TRUE(player.GetVibrate());
    EXPECT_EQ(player.GetGameMode(), 0);
    EXPECT_EQ(player.GetHighestLevel(), 0);
    EXPECT_EQ(player.GetCurrentLevel(), 0);
    EXPECT_TRUE(player.GetListStars().empty());
    EXPECT_EQ(player.GetBestScoreByLevel(0), 0);
    // With no stored scores the caller's own default comes back, so an absent list can be told
    // from an empty one.
    EXPECT_EQ(player.GetBestScore(std::nullopt), std::nullopt);
    EXPECT_EQ(player.GetBestScore(std::vector<int>{4, 5}), (std::vector<int>{4, 5}));
    EXPECT_EQ(player.GetDate(), 0);
    EXPECT_EQ(player.GetUserDay(), 0);
    EXPECT_EQ(player.GetMaxStage(), 0);
    EXPECT_EQ(player.GetWinningStreak(), 0);
    EXPECT_EQ(player.GetMaxWinningStreak(), 0);
    EXPECT_FALSE(player.IsRate());
    EXPECT_EQ(player.GetScoreRankMode(), 0);
    EXPECT_EQ(player.GetDataRankMode(), (PlayerService::BoosterStock{0, 0, 0, 0, 0}));
    // A new player has one hint to try.
    EXPECT_EQ(player.GetDataAdventureMode(), (PlayerService::BoosterStock{0, 0, 0, 0, 1}));
    // Reading a default must not store it, or a key would exist that nobody set.
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(store.AllEntries().empty());
}

TEST_F(PlayerServiceTest, SettersWriteTheirKeysWithTheirTypes) {
    player.SetMusicVolume(0.25f);
    player.SetSoundVolume(0.75f);
    player.SetVibrate(false);
    player.SetGameMode(2);
    player.SetHighestLevel(7);
    player.SetCurrentLevel(8);
    player.SetMaxStage(6);
    player.SetWinningStreak(3);
    player.SetMaxWinningStreak(5);
    player.SetRate();
    player.SetDate(-42);
    // Larger than a 32-bit int can hold (2147483647), so a day count cut to that width would fail
    // here.
    player.SetUserDay(9000000000LL);

    // The keys are spelled out instead of taken from the service's constants. Saved stores hold
    // these exact names, so a constant whose text changes must fail here.
    EXPECT_FLOAT_EQ(store.GetFloat("mvl"), 0.25f);
    EXPECT_FLOAT_EQ(store.GetFloat("svl"), 0.75f);
    // The fallback of 9 tells a stored 0 from a missing key.
    EXPECT_EQ(store.GetInt("vbr", 9), 0);
    EXPECT_EQ(store.GetInt("gm"), 2);
    EXPECT_EQ(store.GetInt("lvl"), 7);
    EXPECT_EQ(store.GetInt("crl"), 8);
    EXPECT_EQ(store.GetInt("mst"), 6);
    EXPECT_EQ(store.GetInt("cwn"), 3);
    EXPECT_EQ(store.GetInt("wst"), 5);
    EXPECT_EQ(store.GetInt("rtu"), 1);
    EXPECT_EQ(store.GetString("dtm"), "-42");
    EXPECT_EQ(store.GetString("udt"), "9000000000");

    // A second service on the same store sees every value: nothing lives in the first one.
    PlayerService other(store);
    EXPECT_FALSE(other.GetVibrate());
    EXPECT_EQ(other.GetDate(), -42);
    EXPECT_EQ(other.GetUserDay(), 9000000000LL);
    EXPECT_TRUE(other.IsRate());
    EXPECT_EQ(other.GetWinningStreak(), 3);
    EXPECT_EQ(other.GetMaxWinningStreak(), 5);
}

TEST_F(PlayerServiceTest, ValuesWrittenBehindTheServiceAreReadAtOnce) {
    EXPECT_TRUE(player.GetVibrate());
    // A stored 5 reads as on, so this flag is not compared with 1, unlike the rating flag below.
    store.SetInt("vbr", 5);
    EXPECT_TRUE(player.GetVibrate());
    store.SetInt("vbr", 0);
    EXPECT_FALSE(player.GetVibrate());
    store.SetInt("rtu", 2);
    EXPECT_FALSE(player.IsRate());  // only exactly 1 counts
    store.SetString("dtm", "not a number");
    EXPECT_EQ(player.GetDate(), 0);
}

TEST_F(PlayerServiceTest, VolumeSettersStoreBeforeNotifyingAndVibrateNotifiesFirst) {
    std::vector<std::string> seen;
    // Each callback reads the raw store while it runs, so the text it records shows whether the
    // write had already happened. The fallback of -1 marks a key not yet written.
    player.OnMusicVolumeChange = [&](float v) {
        seen.push_back("music " + std::to_string(v) + " stored " +
                       std::to_string(store.GetFloat("mvl", -1)));
    };
    player.OnSoundVolumeChange = [&](float v) {
        seen.push_back("sound " + std::to_string(v) + " stored " +
                       std::to_string(store.GetFloat("svl", -1)));
    };
    player.OnVibrateChange = [&](bool on) {
        seen.push_back(std::string("vibrate ") + (on ? "on" : "off") + " stored " +
                       std::to_string(store.GetInt("vbr", -1)));
    };
    player.SetMusicVolume(0.5f);
    player.SetSoundVolume(0.25f);
    player.SetVibrate(false);
    player.SetVibrate(true);
    // The first vibrate call sees -1 because its key is still absent, and the second sees the 0
    // left by the first. A vibrate listener must therefore use its argument: the store still holds
    // the old value.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "music 0.500000 stored 0.500000",
                        "sound 0.250000 stored 0.250000",
                        "vibrate off stored -1",
                        "vibrate on stored 0",
                    }));
    EXPECT_EQ(store.GetInt("vbr"), 1);
}

TEST_F(PlayerServiceTest, MissingNotificationsStillWrite) {
    // No callback is set on this service, so the setters must cope with an unset one and still
    // store the value.
    player.SetMusicVolume(0.1f);
    player.SetSoundVolume(0.2f);
    player.SetVibrate(false);
    EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(player.GetSoundVolume(), 0.2f);
    EXPECT_FALSE(player.GetVibrate());
}

TEST(StarPacking, PacksTwoPerCharacterAndUnpacksTheOddFiller) {
    struct Case {
        Bytes stars;
        std::string packed;
    };
    // Each character holds two entries, the earlier in the high half: 3, 2, 1 becomes 0x32 and
    // 0x10, where the last 0 is filler. Unpacking drops a 0 only from the final low half, so three
    // zeros make two NUL characters and come back as three.
    const Case cases[] = {
        {{}, ""},
        {{3, 2, 1}, Chars({0x32, 0x10})},
        {{1, 2}, Chars({0x12})},
        {{2}, Chars({0x20})},
        {{3, 0, 2}, Chars({0x30, 0x20})},  // a 0 low half that is not last is an entry
        {{0, 0, 0}, Chars({0x00, 0x00})},  // NUL characters
        {{3, 3, 3, 3, 1}, Chars({0x33, 0x33, 0x10})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerService::ConvertBytesToString(c.stars), c.packed);
        EXPECT_EQ(PlayerService::ConvertStringToByte(c.packed), c.stars);
    }
    // An even list ending in 0 cannot be told from the filler and reads back one short.
    EXPECT_EQ(PlayerService::ConvertStringToByte(PlayerService::ConvertBytesToString({2, 0})),
              (Bytes{2}));
}

TEST_F(PlayerServiceTest, SetStarsGrowsTheListAndOnlyImprovesKnownLevels) {
    player.SetStars(0, 2);
    EXPECT_EQ(store.GetString("str"), Chars({0x20}));
    EXPECT_EQ(player.GetListStars(), (Bytes{2}));

    player.SetListStars({3, 2});
    // A worse result is ignored: 1 does not replace the 2 already at index 1, while the 3 after it
    // does.
    player.SetStars(1, 1);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 2}));
    player.SetStars(1, 3);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 3}));
    player.SetStars(2, 1);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 3, 1}));
    EXPECT_EQ(store.GetString("str"), Chars({0x33, 0x10}));
}

TEST_F(PlayerServiceTest, LevelAfterAZeroStarLevelStillLandsAtItsOwnIndex) {
    player.SetStars(0, 3);
    player.SetStars(1, 0);  // stored as the filler: the list now reads back as just 3
    EXPECT_EQ(player.GetListStars(), (Bytes{3}));
    // The list now reads back with one entry, so plain appending would put this result at index 1.
    // Filling with 0 up to index 2 first gives 3, 0, 2.
    player.SetStars(2, 2);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 0, 2}));
    player.SetStars(3, 0);
    // Level 3's 0 was taken for filler, so this call pads it again and packs 3, 0, 2, 0, 0 as
    // 0x30, 0x20, 0x00. That reads back as five entries, and level 5 then fills the last low half,
    // making it 0x01.
    player.SetStars(4, 0);
    player.SetStars(5, 1);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 0, 2, 0, 0, 1}));
    EXPECT_EQ(store.GetString("str"), Chars({0x30, 0x20, 0x01}));
}

TEST_F(PlayerServiceTest, BestScoresKeepTheHighestPerLevel) {
    player.SetBestScoreByLevel(0, 50);
    // A lower score leaves the stored 50 alone.
    player.SetBestScoreByLevel(0, 40);
    EXPECT_EQ(store.GetString("htr"), "50");
    player.SetBestScoreByLevel(1, 70);
    EXPECT_EQ(store.GetString("htr"), "50~70");
    player.SetBestScoreByLevel(0, 90);
    EXPECT_EQ(store.GetString("htr"), "90~70");
    EXPECT_EQ(player.GetBestScoreByLevel(0), 90);
    EXPECT_EQ(player.GetBestScoreByLevel(1), 70);
    EXPECT_EQ(player.GetBestScoreByLevel(2), 0);
    // An index before the list reads as 0, just like one past its end.
    EXPECT_EQ(player.GetBestScoreByLevel(-1), 0);
    EXPECT_EQ(player.GetBestScore(std::nullopt), (std::vector<int>{90, 70}));
}

// A score for a level past the end of the list lands under its own level, the gap padded with
// "no score", as the stars are: the level after a zero-star level (whose star entry reads back
// one short) or a level opened from the map never takes another level's place.
TEST_F(PlayerServiceTest, AScorePastTheEndOfTheListLandsUnderItsOwnLevel) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // "htr", or absent
        int level;
        int score;
        const char* after;
    };
    const Case cases[] = {
        {"two past the end", "50", 3, 70, "50~0~0~70"},
        {"just past the end", "50", 1, 70, "50~70"},
        {"no list yet", std::nullopt, 2, 40, "0~0~40"},
        {"empty list", "", 1, 40, "0~40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakePreferences fresh;
        PlayerService p(fresh);
        // An absent key stays absent, so the rows with no list and with an empty list start from
        // different stores.
        if (c.before)
            fresh.SetString("htr", *c.before);
        p.SetBestScoreByLevel(c.level, c.score);
        EXPECT_EQ(fresh.GetString("htr"), c.after);
        EXPECT_EQ(p.GetBestScoreByLevel(c.level), c.score);
        // The level before keeps the old 50 only in the row that writes just past it; in the
        // others it is padding and reads 0.
        EXPECT_EQ(p.GetBestScoreByLevel(c.level - 1), c.level == 1 && c.before == "50" ? 50 : 0);
    }
}

// A day or day count that is not a number reads as 0, and says so in the log.
TEST_F(PlayerServiceTest, ADayThatIsNotANumberReadsAsZeroWithAWarning) {
    engine::Logger::SetStderr(false);
    // Earlier warnings may already be counted, so only the difference from this point is checked.
    const int warnings = engine::Logger::Count(engine::LogLevel::Warning);
    store.SetString("dtm", "yesterday");
    // All digits, but above the largest 64-bit integer, 9223372036854775807: a value that
    // overflows counts as not a number.
    store.SetString("udt", "99999999999999999999");
    EXPECT_EQ(player.GetDate(), 0);
    EXPECT_EQ(player.GetUserDay(), 0);
    EXPECT_EQ(engine::Logger::Count(engine::LogLevel::Warning), warnings + 2);
    store.SetString("udt", "-12");
    EXPECT_EQ(player.GetUserDay(), -12);
    EXPECT_EQ(engine::Logger::Count(engine::LogLevel::Warning), warnings + 2);
    engine::Logger::SetStderr(true);
}

TEST_F(PlayerServiceTest, EmptyBestScoreTextIsAnEmptyListNotAnAbsentOne) {
    store.SetString("htr", "");
    EXPECT_EQ(player.GetBestScore(std::vector<int>{1}), std::vector<int>{});
    EXPECT_EQ(player.GetBestScoreByLevel(0), 0);
    // The empty text holds no entry, so the first score gives 12 alone, without an empty piece
    // before it.
    player.SetBestScoreByLevel(0, 12);
    EXPECT_EQ(store.GetString("htr"), "12");
}

TEST_F(PlayerServiceTest, ListsJoinWithTheSeparatorAndSplitEveryPiece) {
    player.SaveList<int>("lst", {});
    EXPECT_TRUE(store.HasKey("lst"));
    // The fallback x shows that the empty text was really stored and is not what a missing key
    // returns.
    EXPECT_EQ(store.GetString("lst", "x"), "");
    EXPECT_EQ(player.GetList<int>("lst", std::nullopt), std::vector<int>{});

    player.SaveList<int64_t>("big", {-5, 9000000000LL, 0});
    EXPECT_EQ(store.GetString("big"), "-5~9000000000~0");
    EXPECT_EQ(player.GetList<int64_t>("big", std::nullopt),
              (std::vector<int64_t>{-5, 9000000000LL, 0}));

    player.SaveList<std::string>("txt", {"a", "", "b c"});
    EXPECT_EQ(store.GetString("txt"), "a~~b c");
    EXPECT_EQ(player.GetList<std::string>("txt", std::nullopt),
              (std::vector<std::string>{"a", "", "b c"}));

    // Separators at the ends make empty pieces too, so two of them give three pieces.
    store.SetString("txt", "~x~");
    EXPECT_EQ(player.GetList<std::string>("txt", std::nullopt),
              (std::vector<std::string>{"", "x", ""}));
    EXPECT_EQ(player.GetList<std::string>("none", std::nullopt), std::nullopt);
}

TEST_F(PlayerServiceTest, TextListWithTheSeparatorIsRefusedAndNothingIsWritten) {
    player.SaveList<std::string>("txt", {"kept"});
    const int writes = store.writes;
    try {
        // The bad element comes second, so the whole list has to be checked before the write;
        // otherwise the good one could already have replaced the old text.
        player.SaveList<std::string>("txt", {"fine", "bad~one"});
        FAIL() << "no error raised";
    } catch (const InvalidInputError& e) {
        EXPECT_STREQ(e.what(), "Invalid input. Input contain '~'.");
    }
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(store.GetString("txt"), "kept");
    // An empty list is written before any element is looked at.
    EXPECT_NO_THROW(player.SaveList<std::string>("txt", {}));
}

TEST_F(PlayerServiceTest, BoosterStocksUseTheirKeysAndTheAdventureSkipsTheSlot) {
    // The 9 stands in the slot's place. The four entries counted below show that it was written
    // nowhere, and it reads back as 0. The hint comes last in the array and has its own key.
    player.SaveQuantityBoosterAdventure({1, 2, 3, 9, 4});
    EXPECT_EQ(store.GetInt("brm"), 1);
    EXPECT_EQ(store.GetInt("bud"), 2);
    EXPECT_EQ(store.GetInt("bsf"), 3);
    EXPECT_EQ(store.GetInt("bht"), 4);
    EXPECT_EQ(store.AllEntries().size(), 4u);
    EXPECT_EQ(player.GetDataAdventureMode(), (PlayerService::BoosterStock{1, 2, 3, 0, 4}));

    player.SaveDataRankMode(640, {4, 5, 6, 7, 1});
    EXPECT_EQ(player.GetScoreRankMode(), 640);
    EXPECT_EQ(player.GetDataRankMode(), (PlayerService::BoosterStock{4, 5, 6, 7, 1}));
    EXPECT_EQ(store.GetInt("rht"), 1);
    EXPECT_EQ(store.GetInt("rks"), 640);
    EXPECT_EQ(store.GetInt("rrm"), 4);
    EXPECT_EQ(store.GetInt("rud"), 5);
    EXPECT_EQ(store.GetInt("rsf"), 6);
    EXPECT_EQ(store.GetInt("rsl"), 7);
    // The arrays handed out are the caller's own.
    PlayerService::BoosterStock stock = player.GetDataAdventureMode();
    // Changes a copy: the next read still gives the stored 1.
    stock[0] = 99;
    EXPECT_EQ(player.GetDataAdventureMode()[0], 1);
}

TEST_F(PlayerServiceTest, AStoreWrittenBeforeTheBoosterTableReadsBackAndStaysAsItWas) {
    // The keys and int entries the game wrote before its boosters came from one table.
    const std::vector<std::pair<std::string, int>> old = {{"brm", 4},   {"bud", 0}, {"bsf", 7},
                                                          {"rks", 310}, {"rrm", 2}, {"rud", 1},
                                                          {"rsf", 0},   {"rsl", 1}};
    for (const auto& [key, value] : old)
        store.SetInt(key, value);
    const std::vector<platform::Preferences::Entry> before = store.AllEntries();

    const PlayerService::BoosterStock adventure = player.GetDataAdventureMode();
    const PlayerService::BoosterStock rank = player.GetDataRankMode();
    EXPECT_EQ(adventure[size_t(Booster::remove)], 4);
    EXPECT_EQ(adventure[size_t(Booster::undo)], 0);
    EXPECT_EQ(adventure[size_t(Booster::shuffle)], 7);
    EXPECT_EQ(adventure[size_t(Booster::slot)], 0) << "the adventure keeps no slot";
    EXPECT_EQ(player.GetScoreRankMode(), 310);
    EXPECT_EQ(rank[size_t(Booster::remove)], 2);
    EXPECT_EQ(rank[size_t(Booster::undo)], 1);
    EXPECT_EQ(rank[size_t(Booster::shuffle)], 0);
    EXPECT_EQ(rank[size_t(Booster::slot)], 1);

    // Saved back unchanged, every old entry keeps its key, type and value.
    player.SaveQuantityBoosterAdventure(adventure);
    player.SaveDataRankMode(player.GetScoreRankMode(), rank);
    const std::vector<platform::Preferences::Entry> after = store.AllEntries();
    // Goes through the old entries only. Saving back also writes the hint counts, which the old
    // store lacked, so the two snapshots are not expected to be equal as a whole.
    for (const platform::Preferences::Entry& was : before) {
        SCOPED_TRACE(was.key);
        const auto now = std::find_if(after.begin(), after.end(),
                                      [&](const auto& e) { return e.key == was.key; });
        ASSERT_NE(now, after.end());
        EXPECT_EQ(now->type, was.type);
        EXPECT_EQ(now->intValue, was.intValue);
    }
}

TEST(DateTicks, CountHundredNanosecondsFromYearOne) {
    struct Case {
        platform::LocalDate date;
        int64_t ticks;
    };
    // A tick is 100 nanoseconds, so a day has 24 x 3600 x 10,000,000 = 864,000,000,000. The first
    // day of 1970 comes 719,162 days after the first of year 1, and the product of the two is
    // 621,355,968,000,000,000.
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{1, 1, 2}, PlayerService::TicksPerDay},
        {{1970, 1, 1}, 621355968000000000LL},
        {{2000, 3, 1}, 630874656000000000LL},
        {{2024, 2, 29}, 638447616000000000LL},
        {{9999, 12, 31}, 3155378112000000000LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerService::DateToTicks(c.date), c.ticks) << c.date.year;
        EXPECT_EQ(PlayerService::TicksToDate(c.ticks), c.date) << c.date.year;
    }
    // 2024 is a leap year, so February 29 lies between these dates and they are two days apart
    // instead of one.
    EXPECT_EQ(PlayerService::DateToTicks({2024, 3, 1}) - PlayerService::DateToTicks({2024, 2, 28}),
              2 * PlayerService::TicksPerDay);
}

TEST(PlayerServiceOnSqlite, ValuesSurviveReopeningTheStore) {
    tests::TempDir dir;
    {
        // The inner scope closes this store before the second one opens the same folder, so the
        // values read later must come from disk.
        platform::SqlitePreferences store(dir.Path());
        PlayerService player(store);
        player.SetListStars({3, 0, 2});
        player.SetBestScoreByLevel(0, 120);
        player.SetBestScoreByLevel(1, 80);
        player.SetDate(PlayerService::DateToTicks({2025, 6, 1}));
        player.SetMusicVolume(0.3f);
        // Four counts are given, so the fifth, the hint, is 0. Once stored, that 0 is read back in
        // place of the 1 a new player gets.
        player.SaveQuantityBoosterAdventure({2, 0, 1, 5});
    }
    platform::SqlitePreferences store(dir.Path());
    EXPECT_FALSE(store.InMemory());
    PlayerService player(store);
    EXPECT_EQ(player.GetListStars(), (Bytes{3, 0, 2}));
    EXPECT_EQ(store.GetString("str"), Chars({0x30, 0x20}));
    EXPECT_EQ(player.GetBestScore(std::nullopt), (std::vector<int>{120, 80}));
    EXPECT_EQ(PlayerService::TicksToDate(player.GetDate()), (platform::LocalDate{2025, 6, 1}));
    EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.3f);
    EXPECT_EQ(player.GetDataAdventureMode(), (PlayerService::BoosterStock{2, 0, 1, 0}));
}

}  // namespace
}  // namespace game

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "home/rate_us.h"
#include "home_fixture.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/temp_dir.h"

namespace game {
namespace {

// The popups that open by themselves with the home screen (the notice about the saved progress,
// the rate prompt and the daily gift), each booted over a prepared store.
struct HomeStart {
    GameBoot game;

    platform::FakePreferences& Prefs() { return game.fake.preferences; }
    game::PlayerService& Player() { return *game.Get<game::PlayerService>(); }
    void Open() { ASSERT_TRUE(game.Boot("Scenes/Entry", 3)); }
    void Reopen() {
        game.Runtime().LoadScene("Home");
        game.driver.Frames(2);
    }
    bool Press(const std::string& path) { return game.driver.Press("Home/Popups/" + path); }
    void Escape() {
        game.Runtime().GetSystem<engine::UiInput>().KeyDown(engine::Key::Escape, false);
        game.driver.Frames(2);
    }
    // The home popups shown now, in drawing order.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const char* name : {"LevelSelect", "Settings", "DailyGift", "RateUs", "StoreNotice"}) {
            engine::GameObject* o = game.Runtime().Find(std::string("Home/Popups/") + name);
            if (o && o->ActiveInHierarchy())
                shown.push_back(name);
        }
        return shown;
    }
    std::string NoticeText() {
        const std::string frame = "Home/Popups/StoreNotice/Frame/";
        return game.driver.Get<engine::Text>(frame + "MessageArea/Message")->text + "\n" +
               game.driver.Get<engine::Text>(frame + "WhereArea/TextArea/Where")->text;
    }

    // The fake device's today is 2024-03-01; the gift of that day waits.
    void StoreGiftDay() {
        Prefs().SetString("dtm", std::to_string(Day(2024, 2, 29)));
        Prefs().SetString("udt", "5");
    }
    // The prompt past its fourth showing, which then opens at every home start.
    void StoreRatePromptDue() {
        Prefs().SetInt("rtu", 1);
        Prefs().SetInt("tru", 4);
        Prefs().SetString("fds", "2024-01-16");
    }
    // A later start of the game: a new run over what `from` stored.
    void RestartFrom(const platform::FakePreferences& from) {
        for (const platform::Preferences::Entry& e : from.AllEntries()) {
            if (e.type == platform::Preferences::Type::Int)
                Prefs().SetInt(e.key, int(e.intValue));
            else if (e.type == platform::Preferences::Type::Float)
                Prefs().SetFloat(e.key, float(e.floatValue));
            else
                Prefs().SetString(e.key, e.stringValue);
        }
        Open();
    }
    static int64_t Day(int year, int month, int day) {
        return game::PlayerService::DateToTicks(platform::LocalDate{year, month, day});
    }
};

using Popups = std::vector<std::string>;

TEST(HomeStartPopupsTest, AnUnclaimedGiftOpensAgainOnTheNextStartOfTheDay) {
    HomeStart first;
    first.StoreGiftDay();
    first.Prefs().SetInt("bud", 2);
    first.Open();
    ASSERT_EQ(first.Shown(), Popups{"DailyGift"});

    // The game closes before Claim: the next start of the day offers the same gift.
    HomeStart second;
    second.RestartFrom(first.Prefs());
    EXPECT_EQ(second.Shown(), Popups{"DailyGift"});
    EXPECT_EQ(second.Prefs().GetString("udt"), "5");
    second.Prefs().commits.clear();
    ASSERT_TRUE(second.Press("DailyGift/Frame/ButtonClaim"));
    EXPECT_EQ(second.Shown(), Popups{});
    // The boosters, the gift's turn and the day they were given for are one commit.
    ASSERT_EQ(second.Prefs().commits.size(), 1u);
    std::vector<std::string> keys = second.Prefs().commits[0];
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"bht", "brm", "bsf", "bud", "dgt", "dtm", "udt"}));
    // The first gift is one of the first three kinds; the hint keeps a new player's one.
    EXPECT_EQ(second.Player().GetDataAdventureMode(),
              (game::PlayerService::BoosterStock{1, 3, 1, 0, 1}));
    EXPECT_EQ(second.Player().GetUserDay(), 6);
    EXPECT_EQ(second.Player().GetDate(), HomeStart::Day(2024, 3, 1));

    HomeStart third;
    third.RestartFrom(second.Prefs());
    EXPECT_EQ(third.Shown(), Popups{});
    EXPECT_EQ(third.Player().GetDataAdventureMode()[1], 3);
}

// The popups that come with the home screen open one after the other, so whatever answer the
// rate prompt gets, the gift that came with it is still there to claim.
TEST(HomeStartPopupsTest, AnyAnswerToTheRatePromptLeavesTheGiftToClaim) {
    struct Case {
        const char* what;
        std::function<void(HomeStart&)> answer;
        size_t pagesOpened;
    };
    const Case cases[] = {
        {"three stars",
         [](HomeStart& h) {
             h.game.driver.Get<RateUs>("Home/Popups/RateUs")->OnClickStar(3);
             ASSERT_TRUE(h.Press("RateUs/Frame/ButtonYes"));
         },
         0},
        {"five stars",
         [](HomeStart& h) {
             h.game.driver.Get<RateUs>("Home/Popups/RateUs")->OnClickStar(5);
             ASSERT_TRUE(h.Press("RateUs/Frame/ButtonYes"));
         },
         1},
        {"close button", [](HomeStart& h) { ASSERT_TRUE(h.Press("RateUs/Frame/ButtonClose")); }, 0},
        {"escape", [](HomeStart& h) { h.Escape(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HomeStart home;
        home.StoreGiftDay();
        home.StoreRatePromptDue();
        home.Open();
        EXPECT_EQ(home.Shown(), Popups{"RateUs"});
        c.answer(home);
        EXPECT_EQ(home.game.fake.device.openedUrls.size(), c.pagesOpened);
        ASSERT_EQ(home.Shown(), Popups{"DailyGift"});
        ASSERT_TRUE(home.Press("DailyGift/Frame/ButtonClaim"));
        EXPECT_EQ(home.Shown(), Popups{});
        EXPECT_EQ(home.Player().GetDataAdventureMode(),
                  (game::PlayerService::BoosterStock{1, 1, 1, 0, 1}));
        EXPECT_EQ(home.Player().GetDate(), HomeStart::Day(2024, 3, 1));
    }
}

// A store that came up without the player's progress is told on screen, in plain words, with
// where the old file is: first of the popups of the start, and once, when the player has read it.
TEST(HomeStartPopupsTest, TheStoreNoticeSaysWhereTheOldFileIsOnce) {
    struct Case {
        const char* what;
        std::function<void(const tests::TempDir&)> spoil;
        platform::StoreStart start;
    };
    const Case cases[] = {
        {"damaged file",
         [](const tests::TempDir& d) { d.Write("prefs.sqlite3", std::string(5000, 'x')); },
         platform::StoreStart::SetAside},
        {"a folder where the file belongs",
         [](const tests::TempDir& d) {
             std::filesystem::create_directory(d.File("prefs.sqlite3"));
         },
         platform::StoreStart::Unreadable},
    };
    engine::Logger::SetStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tests::TempDir dir;
        c.spoil(dir);
        platform::SqlitePreferences store(dir.Path(), {1, 10, 0});
        ASSERT_EQ(store.Status().start, c.start);
        const std::string where =
            c.start == platform::StoreStart::SetAside ? store.Status().aside : store.Status().file;
        HomeStart home;
        home.game.Runtime().GetSystem<platform::PlatformLink>().platform.preferences = &store;
        // A new day, so the gift waits behind the notice.
        store.SetString("dtm", std::to_string(HomeStart::Day(2024, 2, 29)));
        home.Open();
        EXPECT_EQ(home.Shown(), Popups{"StoreNotice"});
        const std::filesystem::path place(where);
        EXPECT_NE(home.NoticeText().find(place.parent_path().string() + "/\n" +
                                         place.filename().string()),
                  std::string::npos)
            << home.NoticeText();
        EXPECT_NE(home.NoticeText().find("Your saved progress"), std::string::npos);

        // Left unread (a game opened straight from the command line), it waits for the next home.
        home.Reopen();
        EXPECT_EQ(home.Shown(), Popups{"StoreNotice"});
        ASSERT_TRUE(home.Press("StoreNotice/Frame/ButtonOk"));
        EXPECT_EQ(home.Shown(), Popups{"DailyGift"});
        ASSERT_TRUE(home.Press("DailyGift/Frame/ButtonClaim"));
        home.Reopen();
        EXPECT_EQ(home.Shown(), Popups{});
    }
    engine::Logger::SetStderr(true);
}

TEST(HomeStartPopupsTest, AStoreThatOpenedAsItShouldShowsNoNotice) {
    HomeStart home;
    home.Open();
    EXPECT_EQ(home.Shown(), Popups{});
    EXPECT_FALSE(home.Player().StoreNotice().has_value());
}

// Stored numbers at the ends of their range stay there instead of wrapping round.
TEST(HomeStartPopupsTest, NumbersAtTheirLimitsStayThere) {
    HomeStart home;
    home.Prefs().SetInt("gm", 1);
    home.Prefs().SetInt("lvl", INT_MAX);
    home.Prefs().SetInt("brm", INT_MAX);
    home.Prefs().SetString("dtm", std::to_string(INT64_MIN + 1));
    home.Prefs().SetString("udt", "5");
    home.Open();
    EXPECT_EQ(home.game.driver
                  .Get<engine::Text>("Home/Screen/Pages/Content/Main/ButtonPlay/LabelArea/Label")
                  ->text,
              "Level 2147483648");
    ASSERT_EQ(home.Shown(), Popups{"DailyGift"});
    ASSERT_TRUE(home.Press("DailyGift/Frame/ButtonClaim"));
    EXPECT_EQ(home.Player().GetDataAdventureMode()[0], INT_MAX);
    EXPECT_EQ(home.Player().GetUserDay(), 5 + INT64_MAX / game::PlayerService::TicksPerDay);

    HomeStart counted;
    counted.Prefs().SetString("udt", std::to_string(INT64_MAX));
    counted.Open();
    EXPECT_EQ(counted.Player().GetUserDay(), INT64_MAX);
}

}  // namespace
}  // namespace game

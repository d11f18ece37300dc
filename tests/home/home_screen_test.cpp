/*
 * Boots the game over fake preferences and a fake device, works the home screen through its
 * buttons, and checks what is then shown, stored or launched. What a visit shows depends on the
 * stored values, so a test stores them first and then calls Open(), or Reopen() for a later visit.
 * Reopen() builds the scene anew while the preferences stay, so objects are looked up again after
 * it. The device's day stands still, so a test makes days pass by moving the stored date back.
 */
#include <gtest/gtest.h>

#include "audio/audio_service.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "home/daily_gift.h"
#include "home/home_view.h"
#include "home_fixture.h"

namespace game {
namespace {

using HomeScreenTest = HomeTest;

// Nothing is stored here, so the start itself must record today as day one. With no earlier day to
// compare with, no gift is due.
TEST_F(HomeScreenTest, FirstStartCountsDayOneWithoutGiftAndKeepsTheTutorialPlayerHome) {
    Open();
    EXPECT_EQ(Player().GetUserDay(), 1);
    EXPECT_EQ(Player().GetDate(), Ticks(2024, 3, 1));
    EXPECT_FALSE(Shown("DailyGift"));
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_FALSE(Find(std::string(kMain) + "ButtonSelectLevel")->ActiveInHierarchy());
    EXPECT_FALSE(Find(std::string(kMain) + "ButtonRanked")->ActiveInHierarchy());
    auto* pages = game.driver.Get<engine::PageScroll>("Home/Screen/Pages");
    EXPECT_TRUE(pages->locked);
    // A locked pager must also stop taking drags, or a swipe could still leave the home page.
    EXPECT_FALSE(pages->IsDragSurface());
    EXPECT_EQ(pages->CurrentPage(), HomeScene::kHomePage);
    EXPECT_EQ(game.driver.Get<engine::Text>(std::string(kMain) + "TotalStars/TextArea/Text")->text,
              StarTotal(0));
    EXPECT_EQ(
        game.driver.Get<engine::Text>(std::string(kMain) + "ButtonPlay/LabelArea/Label")->text,
        "Tutorial");
}

TEST_F(HomeScreenTest, TheHomePageLaysItsBlocksOutWithoutOverlap) {
    struct Case {
        GameMode mode;
        bool stage;
    };
    Open();
    // The mode is saved first and the scene rebuilt after it, so that the layout is made for that
    // mode. The stage is expected only after the tutorial.
    for (const Case c : {Case{GameMode::Tutorial, false}, Case{GameMode::Adventure, true}}) {
        Player().SetGameMode(int(c.mode));
        Reopen();
        const auto rect = [&](const char* name) {
            return Find(std::string(kMain) + name)->WorldRect();
        };
        const engine::Rect page = Find("Home/Screen/Pages")->WorldRect();
        const engine::Rect logo = rect("Logo");
        const engine::Rect play = rect("ButtonPlay");
        EXPECT_EQ(Find(std::string(kMain) + "Stage")->ActiveInHierarchy(), c.stage);
        // World y grows upwards and a rect's y is its lower edge, so a block lies under another
        // when its y plus height is less than the other's y.
        EXPECT_LT(play.y + play.height, logo.y) << "the play button sits under the logo";
        EXPECT_GE(play.y, page.y);
        if (!c.stage)
            continue;
        const engine::Rect stage = rect("Stage");
        EXPECT_LT(stage.y + stage.height, logo.y);
        EXPECT_GE(stage.y, page.y);
        // Holds the edge the next button must stay below: first the top of the stage, then the
        // bottom of each button in turn. The names must therefore be listed from top to bottom.
        // After the loop it is the bottom of the last button, which must still be above the
        // stage's lower edge.
        float above = stage.y + stage.height;
        for (const char* name : {"ButtonPlay", "ButtonRanked", "ButtonSelectLevel"}) {
            const engine::Rect button = rect(name);
            EXPECT_LT(button.y + button.height, above) << name << " under the one before";
            EXPECT_GT(button.x, stage.x) << name;
            EXPECT_LT(button.x + button.width, stage.x + stage.width) << name;
            above = button.y;
        }
        EXPECT_GT(above, stage.y) << "the last button stays on the stage";
    }
}

// The keyboard starts on the one action the screen invites, for a new player and after the
// tutorial, and on a second visit as on the first.
TEST_F(HomeScreenTest, TheFirstTabLandsOnPlay) {
    for (const bool adventure : {false, true}) {
        SCOPED_TRACE(adventure ? "adventure" : "tutorial");
        if (adventure) {
            prefs.SetInt("gm", int(GameMode::Adventure));
            Reopen();
        } else {
            Open();
        }
        auto& input = game.Runtime().GetSystem<engine::UiInput>();
        // Focus left over from the first visit would make this Tab a step onwards instead of a
        // first one.
        ASSERT_EQ(input.Focused(), nullptr);
        input.KeyDown(engine::Key::Tab, false);
        EXPECT_EQ(input.Focused(), Find(std::string(kMain) + "ButtonPlay"));
        EXPECT_TRUE(input.FocusRingVisible());
    }
}

// The stored level counts from zero and the label from one, so a stored 4 reads "Level 5".
TEST_F(HomeScreenTest, AfterTheTutorialPagingMapAndRankedAreOpen) {
    prefs.SetInt("gm", int(GameMode::Adventure));
    prefs.SetInt("lvl", 4);
    Open();
    EXPECT_TRUE(Find(std::string(kMain) + "ButtonSelectLevel")->ActiveInHierarchy());
    EXPECT_TRUE(Find(std::string(kMain) + "ButtonRanked")->ActiveInHierarchy());
    EXPECT_FALSE(game.driver.Get<engine::PageScroll>("Home/Screen/Pages")->locked);
    EXPECT_EQ(
        game.driver.Get<engine::Text>(std::string(kMain) + "ButtonPlay/LabelArea/Label")->text,
        "Level 5");
    EXPECT_TRUE(game.driver.Press("Home/Screen/TabBar/TabCollection"));
    EXPECT_EQ(game.driver.Get<engine::PageScroll>("Home/Screen/Pages")->CurrentPage(),
              HomeScene::kCollectionPage);
}

// The day count grows by the calendar days between the stored date and today, 2024-03-01. From
// February 27 that is three days, 4 + 3 = 7; from February 28 it is two, because 2024 has a
// February 29, so 1 + 2 = 3. A stored date in the future gives no gift and is left as it is, so
// the count stands still.
TEST_F(HomeScreenTest, DayCountAndDailyGiftFollowTheCalendar) {
    struct Case {
        const char* what;
        int64_t stored;
        int64_t dayBefore;
        int64_t dayAfter;
        bool gift;
        int64_t storedAfter;
    };
    const int64_t today = Ticks(2024, 3, 1);
    const Case cases[] = {
        {"same day", today, 4, 4, false, today},
        {"three days later", Ticks(2024, 2, 27), 4, 7, true, today},
        {"across a leap day", Ticks(2024, 2, 28), 1, 3, true, today},
        {"clock set back", Ticks(2024, 3, 9), 4, 4, false, Ticks(2024, 3, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case boots a game of its own, so no date or day count carries over from the case
        // before.
        GameBoot fresh;
        fresh.fake.preferences.SetString("dtm", std::to_string(c.stored));
        fresh.fake.preferences.SetString("udt", std::to_string(c.dayBefore));
        ASSERT_TRUE(fresh.Boot("Scenes/Entry", 3));
        auto* player = fresh.Get<game::PlayerService>();
        engine::GameObject* gift = fresh.Runtime().Find("Home/Popups/DailyGift");
        EXPECT_EQ(gift->ActiveInHierarchy(), c.gift);
        if (c.gift) {
            // The day is the gift's: it is counted when the gift is claimed.
            EXPECT_EQ(player->GetDate(), c.stored);
            EXPECT_EQ(player->GetUserDay(), c.dayBefore);
            ASSERT_TRUE(fresh.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
        }
        // Checked for every case: after the claim where there was a gift, and straight after the
        // start where there was none.
        EXPECT_EQ(player->GetUserDay(), c.dayAfter);
        EXPECT_EQ(player->GetDate(), c.storedAfter);
    }
}

TEST_F(HomeScreenTest, TheClaimedGiftFliesToTheBoosterStockOnTheHomePage) {
    StoreDate(Ticks(2024, 2, 20));
    // Saved through a passing PlayerService over the same preferences, before the boot, so that
    // the home page finds this stock when it first draws.
    PlayerService(prefs).SaveQuantityBoosterAdventure({2, 0, 5, 0});
    Open();
    // Reads the labels from the screen, not the stored stock, because the two may differ while
    // boosters are in flight.
    auto counts = [this] {
        std::array<std::string, 3> texts;
        for (size_t i = 0; i < 3; ++i)
            texts[i] = game.driver
                           .Get<engine::Text>(std::string(kMain) + "Boosters/Booster" +
                                              std::to_string(i) + "/CountArea/Count")
                           ->text;
        return texts;
    };
    EXPECT_EQ(counts(), (std::array<std::string, 3>{"2", "0", "5"})) << "the stock is on show";
    ASSERT_TRUE(Shown("DailyGift"));
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    engine::GameObject* flights = Find("Home/Flights");
    ASSERT_NE(flights, nullptr);
    EXPECT_EQ(flights->ChildCount(), 3u) << "one picture per booster on its way";
    EXPECT_EQ(counts(), (std::array<std::string, 3>{"2", "0", "5"})) << "counted as they land";
    const engine::Vec2 start = flights->Child(0)->WorldPosition();
    // This wait has to be shorter than the flight, as the first picture is read once more after
    // it. The further second is long enough for all three to land.
    game.driver.Advance(0.3);
    EXPECT_NE(flights->Child(0)->WorldPosition().y, start.y) << "it moves";
    game.driver.Advance(1.0);
    EXPECT_EQ(counts(), (std::array<std::string, 3>{"3", "1", "6"}));
    EXPECT_EQ(flights->ChildCount(), 0u) << "landed and gone";
}

TEST_F(HomeScreenTest, GiftsTakeTurnsSoTheSecondBringsAHintInsteadOfARemove) {
    // Fetches the popup on each call, since Reopen() replaces the one read before.
    const auto gift = [this] {
        std::vector<std::string> pictures;
        for (const engine::Image* picture :
             game.driver.Get<DailyGift>("Home/Popups/DailyGift")->pictures)
            pictures.push_back(picture->sprite.emoji);
        return pictures;
    };
    const auto picture = [](Booster b) { return std::string(KindOf(b).picture); };
    StoreDate(Ticks(2024, 2, 20));
    Open();
    ASSERT_TRUE(Shown("DailyGift"));
    EXPECT_EQ(gift(), (std::vector<std::string>{picture(Booster::remove), picture(Booster::undo),
                                                picture(Booster::shuffle)}));
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    // The stock is listed as remove, undo, shuffle, slot, hint. The gift adds one to each of the
    // first three; the hint is the one a new player starts with.
    EXPECT_EQ(Player().GetDataAdventureMode(), (BoosterStock{1, 1, 1, 0, 1}));
    EXPECT_EQ(Player().GetGiftTurn(), 1);

    // The claim has stored today as the date, so it is set back to yesterday; without this the
    // second visit would bring no gift.
    StoreDate(Ticks(2024, 2, 29));
    Reopen();
    ASSERT_TRUE(Shown("DailyGift"));
    EXPECT_EQ(gift(), (std::vector<std::string>{picture(Booster::undo), picture(Booster::shuffle),
                                                picture(Booster::hint)}));
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    // The second gift leaves out remove and adds undo, shuffle and hint: {1, 1, 1, 0, 1} becomes
    // {1, 2, 2, 0, 2}.
    EXPECT_EQ(Player().GetDataAdventureMode(), (BoosterStock{1, 2, 2, 0, 2}));
    EXPECT_EQ(Player().GetGiftTurn(), 2);
    game.driver.Advance(1.5);
    // Places in the row are not indexes into the stock: the hint is fifth in the stock but has
    // place 3 in the row, as the slot is not given a place before it. Reading "2" here tells them
    // apart, for the slot's count is 0.
    EXPECT_EQ(
        game.driver.Get<engine::Text>(std::string(kMain) + "Boosters/Booster3/CountArea/Count")
            ->text,
        "2")
        << "the hint's own place in the stock row";
}

// The claim stores today's date, and that is what keeps the second visit from counting the day or
// offering a gift again.
TEST_F(HomeScreenTest, SecondVisitOnTheSameDayGivesNoSecondGift) {
    StoreDate(Ticks(2024, 2, 29));
    prefs.SetString("udt", "1");
    Open();
    ASSERT_TRUE(Shown("DailyGift"));
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    EXPECT_EQ(Player().GetUserDay(), 2);
    Reopen();
    EXPECT_FALSE(Shown("DailyGift"));
    EXPECT_EQ(Player().GetUserDay(), 2);
}

// Starts from uneven counts, so that a gift added to the wrong kind would show: 0, 2 and 5 become
// 1, 3 and 6.
TEST_F(HomeScreenTest, ClaimingTheGiftAddsOneOfEachButTheSlot) {
    StoreDate(Ticks(2024, 2, 20));
    prefs.SetInt("brm", 0);
    prefs.SetInt("bud", 2);
    prefs.SetInt("bsf", 5);
    Open();
    ASSERT_TRUE(Shown("DailyGift"));
    EXPECT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    // The first gift gives the first three kinds; the hint keeps a new player's one.
    EXPECT_EQ(Player().GetDataAdventureMode(), (game::PlayerService::BoosterStock{1, 3, 6, 0, 1}));
    EXPECT_FALSE(Shown("DailyGift"));
}

TEST_F(HomeScreenTest, PlayStartsWhatItShows) {
    struct Case {
        const char* what;
        int mode;
        int highest;
        int current;
        GameMode launchedMode;
        int launchedLevel;
    };
    // Highest and current level differ in every case, so the launched level tells which of them
    // was used: the current one in the tutorial, the highest one otherwise. The last case also
    // shows that a stored ranked mode does not make Play start a ranked run.
    const Case cases[] = {
        {"tutorial plays the stored tutorial level", 0, 0, 2, GameMode::Tutorial, 2},
        {"adventure plays the highest level", 1, 7, 3, GameMode::Adventure, 7},
        {"after a ranked run still the highest level", 2, 7, 4, GameMode::Adventure, 7},
    };
    Open();
    for (const Case& c : cases) {
        // Cleared so that the launch of the case before cannot pass for this one.
        launched.reset();
        prefs.SetInt("gm", c.mode);
        prefs.SetInt("lvl", c.highest);
        prefs.SetInt("crl", c.current);
        // The case before ended in the "Game" scene; this brings the home scene back with the new
        // values.
        Reopen();
        ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonPlay")) << c.what;
        game.driver.Frames(1);
        ASSERT_TRUE(launched.has_value()) << c.what;
        EXPECT_EQ(launched->mode, c.launchedMode) << c.what;
        EXPECT_EQ(launched->level, c.launchedLevel) << c.what;
        EXPECT_EQ(game.Runtime().CurrentSceneName(), "Game") << c.what;
    }
}

// The old score of 900 must be gone once the run is launched, not only when it ends.
TEST_F(HomeScreenTest, RankedStartsAFreshRunAtLevelZero) {
    prefs.SetInt("gm", 1);
    prefs.SetInt("rks", 900);
    Open();
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonRanked"));
    game.driver.Frames(1);
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(launched->mode, GameMode::Rank);
    EXPECT_EQ(launched->level, 0);
    EXPECT_EQ(Player().GetScoreRankMode(), 0);
}

// Runs the same reset three times, stopping at the first question, at the second, and not at all.
// Only two yeses may change the stored progress; either no must close the popups and leave it
// whole.
TEST_F(HomeScreenTest, ResetProgressAsksTwiceThenEmptiesTheStoreInOneCommit) {
    enum class Answer { NoFirst, NoSecond, YesTwice };
    platform::FakePreferences blank;
    // A player over empty preferences supplies the expected defaults, so the test need not repeat
    // their values.
    const PlayerService fresh(blank);
    Open();
    for (Answer answer : {Answer::NoFirst, Answer::NoSecond, Answer::YesTwice}) {
        SCOPED_TRACE(int(answer));
        prefs.SetInt("lvl", 7);
        prefs.SetInt("crl", 7);
        prefs.SetFloat("mvl", 0.25f);
        Player().SaveQuantityBoosterAdventure({4, 5, 6, 0});
        Reopen();
        // Counted after Reopen(), so that keys written while the home scene starts are included.
        const size_t keys = prefs.AllEntries().size();
        // Also the index of the next commit, which has to be the reset itself. A commit made by
        // opening the popups would take that place and fail the size check below.
        const size_t commitsBefore = prefs.commits.size();
        ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSetting"));
        ASSERT_TRUE(game.driver.Press("Home/Popups/Settings/Frame/ButtonReset"));
        ASSERT_TRUE(Shown("ResetProgress"));
        EXPECT_FALSE(Shown("Settings"));
        if (answer == Answer::NoFirst) {
            ASSERT_TRUE(game.driver.Press("Home/Popups/ResetProgress/Frame/ButtonNo"));
        } else {
            ASSERT_TRUE(game.driver.Press("Home/Popups/ResetProgress/Frame/ButtonYes"));
            ASSERT_TRUE(Shown("ResetConfirm")) << "asked a second time";
            EXPECT_EQ(Player().GetHighestLevel(), 7) << "nothing goes before the second yes";
            ASSERT_TRUE(game.driver.Press(answer == Answer::NoSecond
                                              ? "Home/Popups/ResetConfirm/Frame/ButtonNo"
                                              : "Home/Popups/ResetConfirm/Frame/ButtonYes"));
        }
        game.driver.Frames(3);
        if (answer == Answer::YesTwice) {
            // Asks for more than before rather than exactly one more, since the home screen
            // starting anew may commit values of its own.
            ASSERT_GT(prefs.commits.size(), commitsBefore);
            EXPECT_EQ(prefs.commits[commitsBefore].size(), keys) << "every key in one commit";
            EXPECT_EQ(Player().GetHighestLevel(), 0);
            EXPECT_EQ(Player().GetDataAdventureMode(), fresh.GetDataAdventureMode());
            EXPECT_FLOAT_EQ(Player().GetMusicVolume(), fresh.GetMusicVolume());
            EXPECT_NE(Find("Home"), nullptr) << "the home screen starts anew";
        } else {
            EXPECT_FALSE(Shown("ResetProgress"));
            EXPECT_FALSE(Shown("ResetConfirm"));
            EXPECT_EQ(Player().GetHighestLevel(), 7);
            EXPECT_EQ(Player().GetDataAdventureMode(), (PlayerService::BoosterStock{4, 5, 6, 0}));
        }
        // Empties the store so that the next answer starts without keys left by this one.
        prefs.RemoveAll();
    }
}

// A moved slider must reach both the stored settings and the running audio at once, without the
// popup being closed first.
TEST_F(HomeScreenTest, SettingsLoadTheStoredVolumesAndSaveMoves) {
    prefs.SetFloat("mvl", 0.25f);
    prefs.SetFloat("svl", 0.5f);
    Open();
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSetting"));
    ASSERT_TRUE(Shown("Settings"));
    // Quit has no use on the home screen, so the settings popup hides it here.
    EXPECT_FALSE(Find("Home/Popups/Settings/Frame/ButtonQuit")->ActiveInHierarchy());
    auto* music =
        game.driver.Get<engine::Slider>("Home/Popups/Settings/Frame/MusicSliderRow/MusicSlider");
    auto* sound =
        game.driver.Get<engine::Slider>("Home/Popups/Settings/Frame/SoundSliderRow/SoundSlider");
    EXPECT_FLOAT_EQ(music->Value(), 0.25f);
    EXPECT_FLOAT_EQ(sound->Value(), 0.5f);
    // Loading the sliders is not a change: nothing was written back.
    EXPECT_FLOAT_EQ(prefs.GetFloat("mvl"), 0.25f);

    music->SetValue(0.8f);
    sound->SetValue(0.1f);
    EXPECT_FLOAT_EQ(Player().GetMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(Player().GetSoundVolume(), 0.1f);
    EXPECT_FLOAT_EQ(game.Get<AudioService>()->MusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(game.Get<AudioService>()->SoundVolume(), 0.1f);

    EXPECT_TRUE(game.driver.Press("Home/Popups/Settings/Frame/ButtonTerms"));
    EXPECT_TRUE(game.driver.Press("Home/Popups/Settings/Frame/ButtonPrivacy"));
    // One page for each of the two buttons.
    EXPECT_EQ(game.fake.device.openedUrls.size(), 2u);
    EXPECT_TRUE(game.driver.Press("Home/Popups/Settings/Frame/ButtonClose"));
    EXPECT_FALSE(Shown("Settings"));
}

}  // namespace
}  // namespace game

/*
 * Plays levels to a clear or a defeat and follows what comes after: score, stars and progress in
 * the store, the result popup, gifts, the revive offer, bonus ads, ranked name entry and the next
 * scene. A typical test writes packs, boots if the store needs preparing, opens a level, ends it
 * and advances time until the delayed popup is up. Scene changes take effect on a later Advance,
 * so values of the finished level are read before it and those of the new one after it. The ads
 * answer only when a test delivers their callbacks.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui_input.h"

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game_screen/quit_popup.h"
#include "gameplay/cleared.h"
#include "gameplay/gift_booster.h"
#include "gameplay/level_end_fixture.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"
#include "player/local_leaderboard.h"

namespace game {
namespace {

// The last triple scores after the tap that empties the board, so the end has to wait for it
// before it shows or stores anything.
TEST_F(LevelEndTest, AClearCountsTheLastTriplesPointsAndStarsOnThePopupAndInTheStore) {
    WritePacks(3, 2);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    ClearBoard();
    Advance(1.0);
    Cleared& cleared = *View().clearedPopups;
    ASSERT_TRUE(Shown(&cleared));
    EXPECT_EQ(cleared.txtTitlePopup->text, "Cleared!");
    const int score = F().Rules().Score();
    // A first triple alone pays 3, so a higher score means the second was counted too.
    EXPECT_GT(score, 3) << "both triples count";
    EXPECT_EQ(cleared.txtScore->text, std::to_string(score));
    // Levels count from 0 in the store and from 1 on the popup.
    EXPECT_EQ(cleared.txtLevel->text, "1");
    EXPECT_EQ(Player().GetBestScoreByLevel(0), score);
    const int stars = int(F().Rules().Stars());
    EXPECT_GT(stars, 0);
    ASSERT_FALSE(Player().GetListStars().empty());
    EXPECT_EQ(int(Player().GetListStars()[0]), stars);
    // Stars light from the left: with two stars, indices 0 and 1 are on and 2 is off.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cleared.stars[size_t(i)]->ActiveSelf(), i < stars) << "star " << i;
    EXPECT_TRUE(cleared.btnNext->ActiveSelf());
    EXPECT_EQ(Player().GetWinningStreak(), 1);

    ASSERT_TRUE(F().game.driver.Press("Game/View/Cleared/Frame/ButtonNext"));
    // The button loads the scene anew, so the controller is fetched again below and the popup
    // reference from before is no longer used.
    Advance(0.1);
    EXPECT_EQ(Player().GetCurrentLevel(), 1);
    EXPECT_EQ(Ctl().currentLevel, 1) << "the next level is dealt";
}

struct ProgressCase {
    const char* name;
    // Level numbers count from 0, and the highest level is the furthest one that is open.
    int level, highestBefore, maxStageBefore;
    int highestAfter, maxStageAfter;
    bool next;
};

// Winning level 2 with 2 as the highest opens level 3 and lifts the stage from 1 to 2. Winning
// level 1 with 4 as the highest changes neither. Winning the last level lifts the stage to 4, but
// the highest level stays at 4 because no level 5 exists.
TEST_F(LevelEndTest, HighestLevelAndMaxStageMoveOnlyOnTheFrontier) {
    const ProgressCase cases[] = {
        {"frontier win", 2, 2, 1, 3, 2, true},
        {"older level replayed", 1, 4, 3, 4, 3, true},
        {"last level", 4, 4, 3, 4, 4, false},
    };
    // Five levels make index 4 the last; one kind means three taps clear a level.
    WritePacks(5, 1);
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Booting first gives access to the player's store, so progress can be set before the
        // level is opened.
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        PlayerService& player = *F().game.Get<PlayerService>();
        player.SetHighestLevel(c.highestBefore);
        player.SetMaxStage(c.maxStageBefore);
        ASSERT_TRUE(OpenPack(GameMode::Adventure, c.level));
        ClearBoard();
        Advance(2.0);
        ASSERT_TRUE(Shown(View().clearedPopups));
        EXPECT_EQ(Player().GetHighestLevel(), c.highestAfter);
        EXPECT_EQ(Player().GetMaxStage(), c.maxStageAfter);
        EXPECT_EQ(View().clearedPopups->btnNext->ActiveSelf(), c.next);
    }
}

TEST_F(LevelEndTest, EveryFifthLevelGivesAGiftBoosterReplaysIncluded) {
    WritePacks(10, 1);
    for (int level : {3, 4, 9}) {
        SCOPED_TRACE(level);
        Fresh();
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        // With 9 as the highest, levels 3 and 4 are replays, which shows that a gift does not
        // depend on new progress.
        F().game.Get<PlayerService>()->SetHighestLevel(9);
        ASSERT_TRUE(OpenPack(GameMode::Adventure, level));
        ClearBoard();
        Advance(0.7);
        // Level 3 is the fourth and gives nothing, while levels 4 and 9 are the fifth and the
        // tenth.
        const bool gift = (level + 1) % 5 == 0;
        EXPECT_EQ(Shown(View().giftBoosterPopups), gift);
        EXPECT_EQ(Shown(View().clearedPopups), !gift) << "the result waits for the gift";
        // After 2.3 s in all, the gift's flight is over and the result has followed.
        Advance(1.6);
        EXPECT_TRUE(Shown(View().clearedPopups));
        const BoosterStock stock = Player().GetDataAdventureMode();
        // The store started empty, so the sum is the gift itself; which of the three boosters it
        // is stays open.
        EXPECT_EQ(stock[0] + stock[1] + stock[2], gift ? 1 : 0);
        // A badge without stock shows a plus sign instead of a zero.
        for (size_t b = 0; b < 3; ++b)
            EXPECT_EQ(F().Hud().textQuantityBooster[b]->text,
                      stock[b] > 0 ? std::to_string(stock[b]) : "+")
                << "the badges show the gift";
        EXPECT_FALSE(Shown(View().giftBoosterPopups)) << "the gift has flown";
    }
}

TEST_F(LevelEndTest, AWinRaisesTheStreakAndADefeatEndsItKeepingTheLongest) {
    // Seven kinds let the same level be cleared first and then, on the replay, lost with a full
    // tray.
    WritePacks(2, 7);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    F().game.Get<PlayerService>()->SetWinningStreak(4);
    F().game.Get<PlayerService>()->SetMaxWinningStreak(2);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    ClearBoard();
    Advance(1.0);
    // The win lifts the streak from 4 to 5 and leaves the longest at 2. The defeat below then
    // stores 5 as the longest before the streak falls to 0.
    EXPECT_EQ(Player().GetWinningStreak(), 5);
    EXPECT_EQ(Player().GetMaxWinningStreak(), 2) << "brought up to date on defeats only";

    ASSERT_TRUE(F().game.driver.Press("Game/View/Cleared/Frame/ButtonReplay"));
    // The replay has to be dealt before its cards can be tapped.
    Advance(0.1);
    FillTray();
    Advance(2.0);
    ASSERT_TRUE(Shown(View().clearedPopups));
    EXPECT_EQ(View().clearedPopups->txtTitlePopup->text, "Defeated!");
    EXPECT_FALSE(View().clearedPopups->btnNext->ActiveSelf());
    EXPECT_FALSE(View().clearedPopups->stars[0]->ActiveSelf());
    EXPECT_EQ(Player().GetWinningStreak(), 0);
    EXPECT_EQ(Player().GetMaxWinningStreak(), 5);
}

// The popup is filled and opened directly, without playing, so that the combinations of outcome,
// bonus row and last level can be laid out one after another on the same object. Rows left over
// from the case before would show up here.
TEST_F(LevelEndTest, TheResultSaysWhyALevelWasLostAndIsAsTallAsWhatItShows) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    Cleared& cleared = *View().clearedPopups;
    struct Case {
        const char* label;
        bool win, bonus, last;
    };
    for (const Case& c : {Case{"a win with a next level and a bonus", true, true, false},
                          Case{"the last level's win", true, false, true},
                          Case{"a defeat with a bonus", false, true, false},
                          Case{"a defeat", false, false, false}}) {
        SCOPED_TRACE(c.label);
        cleared.ChangeDetailCompleteLevelPopup(c.win, c.win ? StarLevel::two : StarLevel::none, 0,
                                               12, 0, c.bonus, c.last);
        View().OpenPopup(UIPopups::Cleared);
        // The popup must have finished opening before its world positions are measured.
        Advance(0.5);
        EXPECT_EQ(cleared.txtReason->Object().ActiveInHierarchy(), !c.win);
        EXPECT_EQ(cleared.txtReason->text, "The tray is full");
        EXPECT_EQ(cleared.starRow->ActiveInHierarchy(), c.win);
        // The buttons shown sit right under the last row shown, with no room for a hidden one.
        const engine::GameObject* lowest =
            c.bonus ? cleared.bonusArea : cleared.txtScore->Object().Parent()->Parent();
        // Without a next level the secondary buttons are the upper row, so the gap is measured
        // from them.
        const engine::GameObject* top =
            cleared.btnNext->ActiveInHierarchy() ? cleared.btnNext : cleared.secondaryButtons[0];
        // World sizes depend on the screen's scale. Dividing by it gives layout units: if the
        // frame appears at twice its layout width, a gap of 40 counts as 20.
        const float scale = cleared.frame->WorldRect().width / cleared.frameWidth;
        // A rect's y is its lower edge, so the gap runs from the bottom of the last row to the top
        // of the button.
        const float gap = lowest->WorldRect().y - (top->WorldRect().y + top->WorldRect().height);
        EXPECT_NEAR(gap / scale, cleared.buttonsGap, 1.0f);
        // The secondary buttons keep their distance from the frame's lower edge, so it is the
        // frame's height that follows the rows.
        const float bottom =
            cleared.secondaryButtons[0]->WorldRect().y - cleared.frame->WorldRect().y;
        EXPECT_NEAR(bottom / scale, cleared.secondaryY, 1.0f);
    }
}

// Whether an ad is ready is decided when the defeat is prepared, not when the popup appears.
TEST_F(LevelEndTest, WithoutAnAdReadyADefeatOffersNoReviveAndNoBonus) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    ASSERT_FALSE(Ctl().isLoadRewardSuccess);
    FillTray();
    Advance(1.5);
    AdReady();  // too late: the defeat was prepared without it
    Advance(0.5);
    EXPECT_FALSE(Shown(View().revivePopup));
    ASSERT_TRUE(Shown(View().clearedPopups));
    EXPECT_FALSE(View().clearedPopups->bonusArea->ActiveSelf());
}

// Both tray sizes go through the same revive: all cards return to the board, play goes on in the
// same game, and three removes are counted whether seven or eight cards went back.
TEST_F(LevelEndTest, RevivePutsASeventhOrEighthCardTrayBackAndCountsThreeRemoves) {
    // Eight kinds are needed, because the larger tray takes eight different cards before it is
    // full.
    WritePacks(1, 8);
    for (int capacity : {7, 8}) {
        SCOPED_TRACE(capacity);
        Fresh();
        ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
        AdReady();
        if (capacity == 8) {
            // The slot booster is paid for with a video and adds the eighth place.
            Ctl().ButtonClaim(Booster::slot);
            WatchAd();
            // The first ad has been spent on the slot, so another must be loaded or no revive
            // would be offered.
            AdReady();
        }
        const std::vector<Type> kinds = F().KindsOnBoard();
        for (int i = 0; i < capacity; ++i)
            ASSERT_TRUE(F().TapKind(kinds[size_t(i)]));
        Advance(1.5);
        ASSERT_TRUE(Shown(View().revivePopup));
        EXPECT_FALSE(Shown(View().clearedPopups));
        // The streak ends with the defeat itself, before the player has answered the offer.
        EXPECT_EQ(Player().GetWinningStreak(), 0);
        // A revive reloads nothing, so this reference still reads the running game afterwards.
        const rules::Game& rules = F().Rules();
        const int onBoard = rules.GetBoard().CardsOnBoard();
        const int removes = rules.Used()[size_t(Booster::remove)];

        ASSERT_TRUE(F().game.driver.Press("Game/View/Revive/Frame/ButtonRevive"));
        EXPECT_TRUE(Shown(View().revivePopup)) << "nothing happens before the reward";
        WatchAd();
        EXPECT_EQ(F().TraySize(), 0u);
        // With seven places the board regains 7 cards, with eight places 8.
        EXPECT_EQ(rules.GetBoard().CardsOnBoard(), onBoard + capacity);
        EXPECT_EQ(rules.Used()[size_t(Booster::remove)], removes + 3);
        EXPECT_EQ(rules.GetEnd(), rules::End::Playing);
        EXPECT_FALSE(Ctl().isLevelEnd);
        EXPECT_FALSE(View().AnyPopupOpen());
        Advance(0.5);
        // The cards that came back must have regained full size once their return has played out.
        for (int id : rules.GetBoard().InBoardOrder())
            EXPECT_EQ(F().Board().CardOf(id)->Object().rect.localScale, (engine::Vec2{1, 1}));
    }
}

// Boosters and combos are reported at each end of play, so the revived attempt reports them twice.
// The level's end is reported only with the final result, which the revive put off.
TEST_F(LevelEndTest, ARevivedDefeatThatClearsReportsBoosterAndCombosTwiceAndTheLevelEndOnce) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    AdReady();
    FillTray();
    Advance(1.5);
    ASSERT_TRUE(Shown(View().revivePopup));
    EXPECT_EQ(Count("booster"), 1);
    EXPECT_EQ(Count("score_combo"), 1);
    EXPECT_EQ(Count("level_end"), 0);
    Ctl().ButtonRevive();
    WatchAd();
    // The seven cards are back on the board by now, so each kind again has its three cards and the
    // board can be emptied.
    ClearBoard();
    Advance(1.0);
    ASSERT_TRUE(Shown(View().clearedPopups));
    EXPECT_EQ(Count("booster"), 2);
    EXPECT_EQ(Count("score_combo"), 2);
    EXPECT_EQ(Count("level_end"), 1);

    // A second full tray would go straight to the result: one offer per attempt.
    EXPECT_TRUE(Ctl().isRevive);
}

// Closing the offer and a failed ad lead to the same defeat. The second part goes on from the last
// round of the loop, where the ad failed and the result popup is still open.
TEST_F(LevelEndTest, ADeclinedOrFailedReviveShowsTheDefeatAndABonusFailureLeavesForHome) {
    WritePacks(1, 7);
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "ad fails" : "declined");
        Fresh();
        ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
        AdReady();
        FillTray();
        Advance(1.5);
        ASSERT_TRUE(Shown(View().revivePopup));
        if (failed) {
            Ctl().ButtonRevive();
            AdFailsToShow();
        } else {
            ASSERT_TRUE(F().game.driver.Press("Game/View/Revive/Frame/ButtonClose"));
        }
        EXPECT_FALSE(Shown(View().revivePopup));
        ASSERT_TRUE(Shown(View().clearedPopups));
        EXPECT_EQ(View().clearedPopups->txtTitlePopup->text, "Defeated!");
    }
    // The failed ad is used up, so the bonus needs a new one. The bonus row was already settled at
    // the defeat.
    AdReady();
    ASSERT_TRUE(View().clearedPopups->bonusArea->ActiveSelf()) << "an ad was ready at the defeat";
    ASSERT_TRUE(F().game.driver.Press("Game/View/Cleared/Frame/BonusArea/ButtonBonus"));
    // The button is switched off as soon as it is pressed, so one video cannot be asked for twice.
    EXPECT_FALSE(View().clearedPopups->btnBonus->interactable);
    AdFailsToShow();
    // A failed bonus ad closes the attempt: the game leaves for the home screen instead of
    // returning to the result.
    Advance(0.1);
    EXPECT_EQ(F().game.Runtime().CurrentSceneName(), "Scenes/Home");
}

TEST_F(LevelEndTest, TheBonusBoosterIsSavedAtOnceAndReportedAsFromTheResultPopup) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    Ctl().isRevive = true;  // the offer was made already
    AdReady();
    FillTray();
    Advance(1.5);
    ASSERT_TRUE(Shown(View().clearedPopups));
    const Booster bonus = View().clearedPopups->booster;
    EXPECT_NE(bonus, Booster::slot);
    ASSERT_TRUE(F().game.driver.Press("Game/View/Cleared/Frame/BonusArea/ButtonBonus"));
    WatchAd();
    // The booster is in the store right after the reward, before any button of the popup is
    // pressed, so leaving the game here would not lose it.
    EXPECT_EQ(Player().GetDataAdventureMode()[size_t(bonus)], 1);
    EXPECT_EQ(Ctl().reason, "popup_win_lose");
    EXPECT_FALSE(F().game.driver.Press("Game/View/Cleared/Frame/BonusArea/ButtonBonus"))
        << "one bonus per attempt";
}

// The stock starts as 2 removes. One is used and one undo is bought, which gives 1 and 1, and each
// of the four exits has to store exactly that.
TEST_F(LevelEndTest, AdventureStockKeepsWhatWasBoughtAndSpendsWhatWasUsedHoweverTheAttemptEnds) {
    enum class Exit { Quit, Restart, DefeatAndReplay, DefeatAndHome };
    WritePacks(1, 7);
    for (Exit exit : {Exit::Quit, Exit::Restart, Exit::DefeatAndReplay, Exit::DefeatAndHome}) {
        SCOPED_TRACE(int(exit));
        Fresh();
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure({2, 0, 0, 0});
        ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
        // A remove needs a card in the tray, so one is tapped and given time to land.
        ASSERT_TRUE(F().TapKind(F().KindsOnBoard().front()));
        Advance(0.3);
        Ctl().ButtonRemove();
        EXPECT_EQ(F().Rules().GetStock()[0], 1);
        // The ad must be loaded before the offer is opened, since the offer's button plays it.
        AdReady();
        // No undo is in stock, so the button opens the offer instead of undoing.
        Ctl().ButtonUndo();
        ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonGet"));
        WatchAd();
        EXPECT_EQ(F().Rules().GetStock()[1], 1) << "bought with a video";
        if (exit == Exit::Quit) {
            Ctl().ButtonSettings();
            ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonQuit"));
            ASSERT_TRUE(F().game.driver.Press("Game/View/Quit/Frame/ButtonYes"));
        } else if (exit == Exit::Restart) {
            Ctl().ButtonSettings();
            ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonRestart"));
            ASSERT_TRUE(Shown(View().restartPopups)) << "asks first";
            ASSERT_TRUE(F().game.driver.Press("Game/View/Restart/Frame/ButtonYes"));
        } else {
            Ctl().isRevive = true;  // straight to the result
            // Setting isRevive first keeps the loaded ad from bringing up the revive offer.
            FillTray();
            Advance(2.0);
            ASSERT_TRUE(Shown(View().clearedPopups));
            ASSERT_TRUE(F().game.driver.Press(exit == Exit::DefeatAndReplay
                                                  ? "Game/View/Cleared/Frame/ButtonReplay"
                                                  : "Game/View/Cleared/Frame/ButtonHome"));
        }
        // The exit's scene change happens here; the store is read only afterwards, in case the new
        // scene writes to it.
        Advance(0.1);
        EXPECT_EQ(Player().GetDataAdventureMode(), (BoosterStock{1, 1, 0, 0}));
        // The other two exits end on the home screen, where no level with a stock of its own is
        // dealt.
        if (exit == Exit::DefeatAndReplay || exit == Exit::Restart) {
            EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{1, 1, 0, 0}))
                << "the replay deals with what is left";
        }
    }
}

// Follows one run through four levels without returning home. Score, stock and level number must
// pass from deal to deal through the store, and clearing the fourth level opens name entry instead
// of another level.
TEST_F(LevelEndTest, RankCarriesScoreAndStockSetsTheRateFlagAndEndsInNameEntry) {
    WritePacks(4, 1);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    // A run that used one booster and holds another.
    Player().SaveDataRankMode(0, {2, 1, 0, 0});
    F().game.Runtime().LoadScene("Game");
    Advance(0.1);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(Ctl().currentLevel, level);
        const int before = F().Rules().Score();
        ClearBoard();
        // The next level is dealt without a result popup, so after 0.8 s the controller is already
        // a new one.
        Advance(0.8);
        EXPECT_EQ(Player().GetCurrentLevel(), level + 1);
        // The flag is set by clearing the third level, index 2, and not before.
        EXPECT_EQ(Player().IsRate(), level >= 2);
        // The store and the new level's starting score must agree, or points would be lost or
        // counted twice along the run.
        EXPECT_EQ(F().Rules().Score(), Player().GetScoreRankMode())
            << "the next level starts from it";
        EXPECT_GT(F().Rules().Score(), before);
        EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{2, 1, 0, 0}));
    }
    EXPECT_EQ(F().Hud().textQuantityBooster[1]->text, "1");
    EXPECT_FALSE(F().Hud().buttonBooster[0]->interactable) << "used in an earlier level";

    ClearBoard();
    Advance(0.8);
    EXPECT_TRUE(Shown(View().usernamePopups)) << "after the last level";
    // The level number stays at 3, since no fifth level follows.
    EXPECT_EQ(Player().GetCurrentLevel(), 3);

    View().usernamePopups->enterName->SetValue("Ada42");
    ASSERT_TRUE(F().game.driver.Press("Game/View/Username/Frame/ButtonSave"));
    // The leaderboard is read through a new object on the same preferences, which shows that the
    // entry was really stored. The score is compared before time moves on and the scene changes.
    const std::vector<LocalLeaderboard::Entry> entries =
        LocalLeaderboard(F().game.fake.preferences).Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Ada42");
    EXPECT_EQ(entries[0].score, F().Rules().Score());
    EXPECT_EQ(entries[0].date, F().game.fake.device.today);
    Advance(0.1);
    EXPECT_EQ(F().game.Runtime().CurrentSceneName(), "Scenes/Home");
}

TEST_F(LevelEndTest, RestartingARankedLevelStartsANewRunAsQuittingWould) {
    WritePacks(4, 7);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    // Two levels into a run, with its score and stock.
    Player().SetCurrentLevel(2);
    Player().SaveDataRankMode(120, {1, 1, 0, 0});
    F().game.Runtime().LoadScene("Game");
    Advance(0.1);
    ASSERT_EQ(F().Rules().Score(), 120);
    Ctl().ButtonSettings();
    ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonRestart"));
    // The confirmation has to warn that more than the current level is lost.
    EXPECT_NE(View().restartPopups->hint->text.find("run starts over"), std::string::npos);
    ASSERT_TRUE(F().game.driver.Press("Game/View/Restart/Frame/ButtonYes"));
    Advance(0.1);
    // The run starts from level 0 with nothing carried over. The store is checked as well, or the
    // old score could return with the next level.
    EXPECT_EQ(Ctl().currentLevel, 0);
    EXPECT_EQ(F().Rules().Score(), 0);
    EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{0, 0, 0, 0}));
    EXPECT_EQ(Player().GetScoreRankMode(), 0);
}

// A defeat ends the run without a result popup, and the stored score and level stay as they were
// before it.
TEST_F(LevelEndTest, ARankDefeatOpensNameEntryWithoutWritingTheRun) {
    WritePacks(2, 7);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    FillTray();
    Advance(1.4);
    EXPECT_TRUE(Shown(View().usernamePopups));
    EXPECT_FALSE(Shown(View().clearedPopups));
    EXPECT_EQ(Player().GetScoreRankMode(), 0);
    EXPECT_EQ(Player().GetCurrentLevel(), 0);
}

// The tutorial has no result popup: after a short message the next level is dealt. Clearing the
// last one loads the home screen and stores Adventure as the mode, while progress in Adventure
// stays at level 0.
TEST_F(LevelEndTest, TheTutorialMovesOnAndItsLastLevelHandsOverToAdventure) {
    WritePacks(2, 1);
    ASSERT_TRUE(OpenPack(GameMode::Tutorial, 0));
    ClearBoard();
    EXPECT_EQ(F().Hud().txtMessage->text, "Nice!");
    EXPECT_TRUE(F().Hud().message->ActiveSelf());
    Advance(1.6);
    EXPECT_EQ(Ctl().currentLevel, 1);
    EXPECT_EQ(Player().GetHighestLevel(), 0);
    ClearBoard();
    Advance(1.6);
    EXPECT_EQ(F().game.Runtime().CurrentSceneName(), "Scenes/Home");
    EXPECT_EQ(Player().GetGameMode(), int(GameMode::Adventure));
    EXPECT_EQ(Player().GetHighestLevel(), 0);
    // Two levels were cleared, and each reported one step.
    EXPECT_EQ(Count("tutorial_step"), 2);
}

TEST_F(LevelEndTest, RankedNameEntrySaysHowTheRunEndedAndEntersOnlyARunWithPoints) {
    enum class Run { LossWithoutPoints, LossWithPoints, Win };
    enum class Leave { Skip, Enter };
    const struct {
        Run run;
        Leave leave;
        const char* title;
    } cases[] = {
        {Run::LossWithoutPoints, Leave::Skip, "Run lost: 0 points"},
        {Run::LossWithPoints, Leave::Enter, "Run lost: "},
        {Run::Win, Leave::Skip, "Run complete: "},
    };
    // Eight kinds leave seven after one has been cleared, just enough to fill the tray in the loss
    // with points. Index 5 is the last of the six levels, so clearing it completes the run.
    WritePacks(6, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Fresh();
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        ASSERT_TRUE(OpenPack(GameMode::Rank, c.run == Run::Win ? 5 : 0));
        if (c.run == Run::Win) {
            ClearBoard();
        } else {
            if (c.run == Run::LossWithPoints) {
                const Type kind = F().KindsOnBoard().front();
                for (int i = 0; i < 3; ++i)
                    ASSERT_TRUE(F().TapKind(kind));
                // The triple must score before the tray is filled, so that the defeat ends a run
                // that already has points.
                Advance(1.0);
            }
            FillTray();
        }
        Advance(1.5);
        Username& username = *View().usernamePopups;
        ASSERT_TRUE(Shown(&username));
        const int score = F().Rules().Score();
        ASSERT_EQ(score > 0, c.run != Run::LossWithoutPoints);
        // A search that may only match at position 0 checks how the title begins; the score itself
        // varies and is looked for separately.
        EXPECT_EQ(username.txtTitle->text.rfind(c.title, 0), 0u) << username.txtTitle->text;
        EXPECT_NE(username.txtTitle->text.find(std::to_string(score)), std::string::npos);
        EXPECT_EQ(username.medal->ActiveSelf(), score > 0) << "no medal for nothing";
        EXPECT_EQ(username.buttonSave->ActiveSelf(), score > 0);

        // The rule reads neutral until the typed name breaks it.
        EXPECT_EQ(username.warningLabel->color, username.ruleColor);
        username.enterName->SetValue("no spaces");
        EXPECT_EQ(username.warningLabel->color, username.brokenRuleColor);
        username.enterName->SetValue("Ada");
        EXPECT_EQ(username.warningLabel->color, username.ruleColor);

        auto& input = F().game.Runtime().GetSystem<engine::UiInput>();
        if (c.leave == Leave::Enter) {
            // The Enter key goes to the focused object, so the field needs the focus first.
            input.SetFocus(&username.enterName->Object());
            input.KeyDown(engine::Key::Enter, false);
        } else {
            ASSERT_TRUE(F().game.driver.Press("Game/View/Username/Frame/ButtonSkip"));
        }
        // Read before the scene changes, right after the button or key was handled.
        const std::vector<LocalLeaderboard::Entry> entries =
            LocalLeaderboard(F().game.fake.preferences).Entries();
        if (c.leave == Leave::Enter) {
            ASSERT_EQ(entries.size(), 1u) << "Enter saves";
            EXPECT_EQ(entries[0].name, "Ada");
        } else {
            EXPECT_TRUE(entries.empty()) << "Skip enters nothing";
        }
        Advance(0.1);
        EXPECT_EQ(F().game.Runtime().CurrentSceneName(), "Scenes/Home");
    }
}

// A score of 0 is refused even on an empty board, while 1 point is enough for a place.
TEST(LocalLeaderboardZeroTest, ARunWithoutPointsTakesNoPlace) {
    platform::FakePreferences store;
    LocalLeaderboard board(store);
    EXPECT_FALSE(board.Add("Ada", 0, {2024, 3, 1}));
    EXPECT_TRUE(board.Entries().empty()) << "no rank 1 for nothing";
    EXPECT_TRUE(board.Add("Bob", 1, {2024, 3, 1}));
    EXPECT_EQ(board.Entries().size(), 1u);
}

// At least one character is required. Spaces, underscores and path signs are refused, and so are
// letters outside ASCII, although they are letters in their own scripts.
TEST(UsernameTest, TheNamePatternTakesAsciiLettersAndDigitsOnly) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Ada", true},  {"player42", true},      {"7", true},
        {"", false},    {"Ada Lovelace", false}, {"Zoë", false},
        {"a_b", false}, {"../x", false},         {"名前", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Username::IsValidName(c.name), c.valid) << "\"" << c.name << "\"";
}

TEST_F(LevelEndTest, ARefusedNamePulsesTheWarningAndStoresNothing) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    FillTray();
    Advance(1.4);
    Username& username = *View().usernamePopups;
    username.enterName->SetValue("no spaces");
    // Called directly, because a run without points hides the save button.
    username.ButtonSave();
    // At 0.1 s the pulse is near its widest, and at 0.3 s it has to be over with the scale exactly
    // 1.
    Advance(0.1);
    EXPECT_GT(username.warningText->rect.localScale.x, 1.1f);
    Advance(0.2);
    EXPECT_EQ(username.warningText->rect.localScale, (engine::Vec2{1, 1}));
    EXPECT_TRUE(Shown(&username));
    EXPECT_TRUE(LocalLeaderboard(F().game.fake.preferences).Entries().empty());

    // Of the 26 letters the field keeps the first 12, so a name that is too long is shortened
    // while it is entered, not refused on saving.
    username.enterName->SetValue("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(username.enterName->Value().size(), 12u) << "cut at the field's length";
}

}  // namespace
}  // namespace game

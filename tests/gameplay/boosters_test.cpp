/*
 * Checks the boosters from their buttons to the player's stored stock: what a badge shows, what a
 * use costs, when the offer popup opens and when a watched ad pays out. Most tests open a level
 * with a chosen stock, put cards in the tray, press a button by its path in the scene and compare
 * the HUD with the rules and the player service. Several also watch the combo timeline, which
 * booster animations and open popups hold still. Stock entries 0, 1 and 2 belong to remove, undo
 * and shuffle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/tween/tween.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_popup.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/level_end_fixture.h"

namespace game {
namespace {

class BoostersTest : public LevelEndTest {
protected:
    // Reads the badge texts as the player sees them, in booster order: a number for stock, "+" for
    // none, and an empty text for a booster already used in a ranked run.
    std::array<std::string, kBoosterCount> Counts() {
        std::array<std::string, kBoosterCount> texts;
        for (size_t i = 0; i < kBoosterCount; ++i)
            texts[i] = F().Hud().textQuantityBooster[i]->text;
        return texts;
    }
    // Which badges wear the stock disc rather than the "+" one.
    std::array<bool, kBoosterCount> StockDiscs() {
        std::array<bool, kBoosterCount> stock{};
        for (size_t i = 0; i < kBoosterCount; ++i) {
            const auto* disc = F().Hud().areaQuantityBooster[i]->GetComponent<engine::Image>();
            // Compares shapes only, so the answer means something just as long as the two badge
            // looks have different shapes; the first test asserts that they do.
            stock[i] = disc->sprite.shape == F().Hud().badgeStockLook.shape;
        }
        return stock;
    }
    // Gives false when the button takes no press, which the ranked test uses to show that a used
    // booster is inert.
    bool Press(const std::string& button) {
        return F().game.driver.Press("Game/View/Hud/Boosters/" + button);
    }
    // The stock is saved after booting, when the player service exists, and before the pack opens,
    // so that the level starts with it. This returns void because the ASSERT macros need that; a
    // failure leaves this helper and not the calling test.
    void OpenWithStock(GameMode mode, BoosterStock stock) {
        WritePacks(2, 7);
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure(stock);
        ASSERT_TRUE(OpenPack(mode, 0));
        if (mode == GameMode::Rank) {
            // A run started from home begins empty; a later level of the run takes the stock.
            Player().SaveDataRankMode(0, stock);
            F().game.Runtime().LoadScene("Game");
            Advance(0.1);
        }
    }
    // Takes one card of each of the first `n` kinds, so these taps form no triple among themselves
    // and the cards stay in the tray. The list is read once before the taps, and `n` must not
    // exceed the number of kinds on the board.
    void TapDistinct(int n) {
        const std::vector<Type> kinds = F().KindsOnBoard();
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(F().TapKind(kinds[size_t(i)]));
        Advance(0.4);
    }
};

TEST_F(BoostersTest, AdventureCountsGoDownWithEachUseAndAnEmptyStockOffersMore) {
    OpenWithStock(GameMode::Adventure, {3, 0, 1, 0});
    EXPECT_EQ(Counts(), (std::array<std::string, kBoosterCount>{"3", "+", "1", "+", "+"}));
    // Without this, every badge would count as a stock disc and the check below would prove
    // nothing about the empty ones.
    ASSERT_FALSE(F().Hud().badgeStockLook.shape == F().Hud().badgeEmptyLook.shape);
    EXPECT_EQ(StockDiscs(), (std::array<bool, kBoosterCount>{true, false, true, false, false}));
    for (const char* expected : {"2", "1", "+"}) {
        // Remove is refused on an empty tray, and each use empties it, so every round has to put
        // cards back first. The three rounds take the stock from 3 to 2, 1 and 0, and the last
        // shows "+" instead of a zero.
        TapDistinct(2);
        ASSERT_TRUE(Press("Remove"));
        EXPECT_EQ(Counts()[0], expected);
        EXPECT_EQ(StockDiscs()[0], std::string(expected) != "+");
        EXPECT_FALSE(View().AnyPopupOpen());
        Advance(0.4);
    }
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)], 3);
    EXPECT_EQ(Player().GetDataAdventureMode()[0], 0) << "each use is stored as it is spent";

    // With nothing left, the same button opens the offer instead, and the use count stays at 3.
    ASSERT_TRUE(Press("Remove"));
    ASSERT_TRUE(Shown(View().boostersPopups)) << "no stock left";
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)], 3);
    EXPECT_EQ(View().boostersPopups->nameBooster->text, "Remove");
    EXPECT_TRUE(View().boostersPopups->imgAddOne->ActiveSelf());
    ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonClose"));
    EXPECT_FALSE(Shown(View().boostersPopups));

    ASSERT_TRUE(Press("Slot"));
    EXPECT_EQ(View().boostersPopups->nameBooster->text, "Extra Slot");
    EXPECT_FALSE(View().boostersPopups->imgAddOne->ActiveSelf()) << "no stock of slots";
}

TEST_F(BoostersTest, ABoosterUseHoldsTheComboTimelineForAThirdOfASecond) {
    OpenWithStock(GameMode::Adventure, {0, 0, 1, 0});
    const Type kind = F().KindsOnBoard().front();
    // A triple starts the combo timeline; without one there would be nothing running for the
    // booster to hold.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(F().TapKind(kind));
    Advance(0.7);
    engine::Image* timeline = F().Hud().fillTimeline;
    ASSERT_GT(timeline->fillAmount, 0.0f);
    ASSERT_TRUE(Press("Shuffle"));
    const float held = timeline->fillAmount;
    // 0.25 s lies inside the hold of a third of a second, so the fill must not have moved. The
    // next 0.2 s brings the total to 0.45 s, which leaves about 0.12 s of running down to be seen.
    Advance(0.25);
    EXPECT_FLOAT_EQ(timeline->fillAmount, held);
    Advance(0.2);
    EXPECT_LT(timeline->fillAmount, held);
    EXPECT_EQ(Ctl().currentBooster, KindOf(Booster::shuffle).animation);
}

TEST_F(BoostersTest, EachBoosterButtonPlaysItsOwnAnimationOnTheTray) {
    std::set<std::string> fired;
    for (const BoosterKind& kind : kBoosterKinds) {
        // A booster with an empty animation name moves nothing, so it is left out here and in the
        // count at the end.
        if (kind.animation.empty())
            continue;
        SCOPED_TRACE(kind.name);
        Fresh();
        BoosterStock stock{};
        // Just the booster under test has stock, so its press is a use and does not open the
        // offer.
        stock[size_t(kind.id)] = 1;
        OpenWithStock(GameMode::Adventure, stock);
        // One card in the tray: every booster has something to act on.
        TapDistinct(1);
        // The tray must be at rest before its position and scale are taken, because the movement
        // is measured as a difference from them.
        Advance(0.5);
        engine::GameObject& tray = Ctl().animatorBooster->Object();
        ASSERT_FALSE(Ctl().animatorBooster->Playing());
        const engine::Vec2 restPosition = tray.LocalPosition();
        const engine::Vec2 restScale = tray.rect.localScale;
        ASSERT_TRUE(Press(std::string(kind.name)));
        EXPECT_EQ(Ctl().currentBooster, kind.animation);
        EXPECT_NE(Ctl().currentBooster, GameController::kLevelStartAnimation)
            << "the level start's trigger is not a booster's";
        fired.insert(Ctl().currentBooster);
        // Looks at the tray in the middle of the animation, as it is back at its starting place by
        // the end. A hop shows in y alone, a shake in x alone, and a pulse in the scale with y
        // unchanged.
        Advance(0.1);
        ASSERT_TRUE(Ctl().animatorBooster->Playing());
        const engine::Vec2 moved = tray.LocalPosition() - restPosition;
        switch (kind.answer) {
            case TrayAnswer::Hop:
                EXPECT_GT(moved.y, 1.0f);
                EXPECT_FLOAT_EQ(moved.x, 0.0f);
                break;
            case TrayAnswer::Shake:
                EXPECT_GT(std::abs(moved.x), 1.0f);
                EXPECT_FLOAT_EQ(moved.y, 0.0f);
                break;
            case TrayAnswer::Pulse:
                EXPECT_NE(tray.rect.localScale.x, restScale.x);
                EXPECT_FLOAT_EQ(moved.y, 0.0f);
                break;
            case TrayAnswer::None:
                // A kind that names an animation must also have a visible answer, so reaching this
                // case is an error in the table.
                ADD_FAILURE() << "a trigger that plays nothing";
                break;
        }
        Advance(0.5);
        EXPECT_EQ(tray.LocalPosition(), restPosition) << "back at rest";
    }
    size_t animated = 0;
    for (const BoosterKind& kind : kBoosterKinds)
        animated += !kind.animation.empty();
    // `fired` is a set, so two boosters with the same trigger would leave it smaller than the
    // number of animated kinds.
    EXPECT_EQ(fired.size(), animated) << "no two boosters share a trigger";
}

TEST_F(BoostersTest, TheTimelineStaysHeldWhileSettingsAreOpenWhateverElseEndsMeanwhile) {
    // Settings open while something else holds or restarts the timeline; that ending must not
    // let it drain under the popup.
    enum class Meanwhile { BoosterAnimation, ScoreStep };
    // Both cases begin with a triple and 0.7 s of play, so the timeline is already running when
    // the second event is set up.
    for (Meanwhile meanwhile : {Meanwhile::BoosterAnimation, Meanwhile::ScoreStep}) {
        SCOPED_TRACE(meanwhile == Meanwhile::BoosterAnimation ? "booster" : "score step");
        Fresh();
        OpenWithStock(GameMode::Adventure, {0, 0, 1, 0});
        const std::vector<Type> kinds = F().KindsOnBoard();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(F().TapKind(kinds[0]));
        if (meanwhile == Meanwhile::BoosterAnimation) {
            Advance(0.7);
            ASSERT_TRUE(Press("Shuffle"));
            // The hold still has more than 0.2 s to go when settings open, so it ends underneath
            // the popup.
            Advance(0.1);
        } else {
            Advance(0.7);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(F().TapKind(kinds[1]));
            Advance(0.25);  // landed; its score step restarts the timeline 0.3 s after
        }
        ASSERT_TRUE(F().game.driver.Press("Game/View/Hud/TopBar/Settings"));
        engine::Image* timeline = F().Hud().fillTimeline;
        // Lets the other hold run out, or the score step's time pass, before the fill is read. The
        // full second after it would then show any draining.
        Advance(0.6);
        const float held = timeline->fillAmount;
        ASSERT_GT(held, 0.0f);
        Advance(1.0);
        EXPECT_FLOAT_EQ(timeline->fillAmount, held);
        ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonClose"));
        // A score step due under the pause lands after it and fills the timeline anew.
        Advance(0.5);
        // Read anew instead of compared with `held`: the pending score step may have filled the
        // timeline again, so a value above `held` would be correct here.
        const float resumed = timeline->fillAmount;
        Advance(0.5);
        EXPECT_LT(timeline->fillAmount, resumed) << "runs again once settings close";
    }
}

TEST_F(BoostersTest, OnlyARankedRunSaysItsBoostersAreNotAdventures) {
    for (GameMode mode : {GameMode::Adventure, GameMode::Rank}) {
        SCOPED_TRACE(int(mode));
        Fresh();
        OpenWithStock(mode, {1, 1, 1, 0});
        engine::GameObject* note = F().game.driver.Find("Game/View/Hud/RankNote");
        ASSERT_NE(note, nullptr);
        // The note and the star area are opposites: exactly one of them is visible in either mode.
        // `ActiveInHierarchy` also counts hidden parents, so this is what the player really sees.
        EXPECT_EQ(note->ActiveInHierarchy(), mode == GameMode::Rank);
        EXPECT_EQ(F().Hud().starArea->ActiveInHierarchy(), mode != GameMode::Rank);
        if (mode == GameMode::Rank) {
            EXPECT_NE(note->GetComponentInChildren<engine::Text>()->text.find("separate"),
                      std::string::npos);
        }
    }
}

// In a ranked run the stock entry is a state and not an amount: 0 is not claimed yet and shows
// "+", 1 is ready and shows "1", 2 is used and shows nothing. Using remove therefore takes its
// entry from 1 up to 2, and its button stops responding.
TEST_F(BoostersTest, RankStatesShowOneOrPlusAndAUsedBoosterGoesInert) {
    OpenWithStock(GameMode::Rank, {1, 2, 0, 0});
    EXPECT_EQ(Counts()[0], "1");
    EXPECT_EQ(Counts()[1], "");
    EXPECT_EQ(Counts()[2], "+");
    EXPECT_FALSE(F().Hud().buttonBooster[1]->interactable);
    EXPECT_FALSE(F().Hud().areaQuantityBooster[1]->ActiveSelf());
    EXPECT_FALSE(Press("Undo")) << "a used booster's button takes no press";

    TapDistinct(2);
    ASSERT_TRUE(Press("Remove"));
    EXPECT_EQ(F().Rules().GetStock()[0], 2);
    EXPECT_EQ(Counts()[0], "");
    EXPECT_FALSE(F().Hud().buttonBooster[0]->interactable);

    // A booster in state 0 still takes the press, but the press leads to the offer.
    ASSERT_TRUE(Press("Shuffle"));
    EXPECT_TRUE(Shown(View().boostersPopups)) << "none yet: offered";
}

TEST_F(BoostersTest, AClaimWaitsForTheRewardAndAddsToTheModesStock) {
    for (GameMode mode : {GameMode::Adventure, GameMode::Rank}) {
        SCOPED_TRACE(int(mode));
        // A new game for each mode, so the count of shown ads starts from zero again and must be 1
        // both times.
        Fresh();
        OpenWithStock(mode, {0, 0, 0, 0});
        AdReady();
        ASSERT_TRUE(Press("Undo"));
        ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonGet"));
        EXPECT_FALSE(Shown(View().boostersPopups)) << "closed before the ad";
        EXPECT_EQ(F().game.fake.ads.shows.size(), 1u);
        // The ad has been shown but not finished, so nothing may be granted yet. Only after
        // `WatchAd` does the badge turn to "1".
        EXPECT_EQ(Counts()[1], "+");
        WatchAd();
        EXPECT_EQ(Counts()[1], "1");
        const BoosterStock& stock = F().Rules().GetStock();
        EXPECT_EQ(stock[1], 1);
        EXPECT_EQ(F().Rules().Used()[size_t(Booster::undo)], 0) << "claimed, not applied";
    }
}

// No ad was made ready, so the claim closes the popup, shows nothing and leaves the stock as it
// was.
TEST_F(BoostersTest, WithoutAnAdAClaimGrantsNothing) {
    OpenWithStock(GameMode::Adventure, {0, 0, 0, 0});
    ASSERT_TRUE(Press("Shuffle"));
    ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonGet"));
    EXPECT_FALSE(Shown(View().boostersPopups));
    EXPECT_TRUE(F().game.fake.ads.shows.empty());
    EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{0, 0, 0, 0}));
}

TEST_F(BoostersTest, TheSlotClaimGivesEightPlacesAtOnceOncePerAttempt) {
    OpenWithStock(GameMode::Adventure, {0, 0, 0, 0});
    AdReady();
    ASSERT_TRUE(Press("Slot"));
    ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonGet"));
    WatchAd();
    // Unlike the other claims, the slot is applied the moment the reward arrives: the capacity
    // goes from 7 to 8 and the use is counted, with no second press.
    EXPECT_EQ(F().Rules().GetTray().Capacity(), 8);
    EXPECT_FALSE(F().Hud().buttonBooster[size_t(Booster::slot)]->Object().ActiveSelf());
    EXPECT_FALSE(F().Hud().slotLock->ActiveInHierarchy()) << "the eighth cell is open";
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::slot)], 1);
    EXPECT_FALSE(View().AnyPopupOpen());
    // Seven different kinds would fill a tray of seven without a match and lose the level, so
    // playing on proves that the eighth place is real.
    TapDistinct(7);
    EXPECT_FALSE((F().Rules().GetEnd() == rules::End::Lost)) << "seven cards fit in eight places";

    // Loading the scene again is a new attempt. The capacity falls back to 7, and the button and
    // padlock return, so the slot can be claimed again.
    F().game.Runtime().LoadScene("Game");
    Advance(0.1);
    EXPECT_EQ(F().Rules().GetTray().Capacity(), 7) << "a new attempt starts with seven";
    EXPECT_TRUE(F().Hud().buttonBooster[size_t(Booster::slot)]->Object().ActiveSelf());
    EXPECT_TRUE(F().Hud().slotLock->ActiveInHierarchy());
}

TEST_F(BoostersTest, RefusedUndoAndRemoveCostNothing) {
    OpenWithStock(GameMode::Adventure, {2, 1, 0, 0});
    // The popup is opened to tell the two refusals apart: remove leaves it open, while undo
    // further down closes it. It has to stay open between the two steps for the second check to
    // mean anything.
    View().OpenPopup(UIPopups::Describe);
    Ctl().ButtonRemove();
    EXPECT_EQ(Counts()[0], "2") << "an empty tray costs nothing";
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)], 0);
    EXPECT_TRUE(Shown(View().descibeBoosterPopups)) << "and closes nothing";

    const Type kind = F().KindsOnBoard().front();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(F().TapKind(kind));
    // The triple has cleared the three cards, so there is no last move to take back, although the
    // stock still holds one undo.
    Advance(0.7);
    Ctl().ButtonUndo();
    EXPECT_EQ(Counts()[1], "1") << "no undo after a triple";
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::undo)], 0);
    EXPECT_FALSE(Shown(View().descibeBoosterPopups)) << "a refused undo still closes the popups";
}

TEST_F(BoostersTest, TutorialBoostersAreFreeAndTheSlotButtonHidesItself) {
    WritePacks(1, 7);
    ASSERT_TRUE(OpenPack(GameMode::Tutorial, 0));
    TapDistinct(2);
    // No stock was saved for this level, yet the use goes through without opening the offer and
    // empties the tray.
    Ctl().ButtonRemove();
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)], 1);
    EXPECT_TRUE((F().TraySize() == 0));
    EXPECT_FALSE(View().AnyPopupOpen());
    ASSERT_TRUE(F().Hud().slotLock->ActiveInHierarchy());
    // Here the press opens the eighth place directly, with no popup and no ad in between.
    ASSERT_TRUE(Press("Slot"));
    EXPECT_EQ(F().Rules().GetTray().Capacity(), 8);
    EXPECT_FALSE(F().Hud().buttonBooster[size_t(Booster::slot)]->Object().ActiveSelf());
    EXPECT_FALSE(F().Hud().slotLock->ActiveInHierarchy()) << "the padlock goes with the lock";
}

TEST_F(BoostersTest, SettingsHoldTheTimelineAndStoreEachSliderMove) {
    OpenWithStock(GameMode::Adventure, {0, 0, 0, 0});
    const Type kind = F().KindsOnBoard().front();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(F().TapKind(kind));
    Advance(0.7);
    engine::Image* timeline = F().Hud().fillTimeline;
    ASSERT_TRUE(F().game.driver.Press("Game/View/Hud/TopBar/Settings"));
    ASSERT_TRUE(Shown(View().settingsPopups));
    // The fill is read with settings already open; a full second must then leave it as it is.
    const float held = timeline->fillAmount;
    Advance(1.0);
    EXPECT_FLOAT_EQ(timeline->fillAmount, held);

    // The volume is read back while the popup is still open, so a slider move has to be stored at
    // once and not when settings close.
    View().settingsPopups->musicSlider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(Player().GetMusicVolume(), 0.25f);
    View().settingsPopups->soundSlider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(Player().GetSoundVolume(), 0.5f);

    ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonTerms"));
    ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonPrivacy"));
    EXPECT_EQ(F().game.fake.device.openedUrls.size(), 2u);
    EXPECT_TRUE(Shown(View().settingsPopups)) << "links leave the popup open";

    // Quit swaps one popup for another. The hold must carry over, because closing settings would
    // otherwise let the timeline run under the question.
    ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonQuit"));
    EXPECT_FALSE(Shown(View().settingsPopups));
    EXPECT_TRUE(Shown(View().quitPopups));
    Advance(0.5);
    EXPECT_FLOAT_EQ(timeline->fillAmount, held) << "still held under the quit question";
    ASSERT_TRUE(F().game.driver.Press("Game/View/Quit/Frame/ButtonNo"));
    EXPECT_FALSE(View().AnyPopupOpen());
    // With no popup left open, half a second is enough to see the timeline go down again.
    Advance(0.5);
    EXPECT_LT(timeline->fillAmount, held);
}

TEST_F(BoostersTest, AnEndedScenesAdCallbacksDoNothing) {
    OpenWithStock(GameMode::Adventure, {0, 0, 0, 0});
    AdReady();
    ASSERT_TRUE(Press("Undo"));
    ASSERT_TRUE(F().game.driver.Press("Game/View/Booster/Frame/ButtonGet"));
    // The scene that asked for the ad is gone before the reward comes. The finished ad and the
    // next ready one both arrive while Home is loaded, and must not act on the old scene.
    F().game.Runtime().LoadScene("Home");
    Advance(0.1);
    WatchAd();
    AdReady();
    // The stored stock is still zero, so the claim ended with its scene.
    EXPECT_EQ(Player().GetDataAdventureMode(), (BoosterStock{0, 0, 0, 0}));
}

}  // namespace
}  // namespace game

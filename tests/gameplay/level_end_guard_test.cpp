/*
 * Decides a level by a clear or a full tray, then presses what a player could still press during
 * the wait for the end's popup. The tests check that no popup of play opens, no booster is used or
 * charged, and the end is reported once. LevelEndTest supplies the packs, taps and ads; the tables
 * give each case a new game through Fresh, so the packs must be written before the loop. Each
 * check is made twice where it matters: right after the press, and again once the delayed steps
 * have run.
 */
#include <gtest/gtest.h>

#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_popup.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/cleared.h"
#include "gameplay/gift_booster.h"
#include "gameplay/level_end_fixture.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"
#include "player/local_leaderboard.h"

namespace game {
namespace {

class LevelEndGuardTest : public LevelEndTest {
protected:
    // Every way the board offers to open a popup: the settings button, Escape (which presses
    // it) and an empty booster's offer.
    void TryEveryPopup() {
        // The results of the presses are not checked, because a refused press is as good as one
        // that opens nothing.
        F().game.driver.Press("Game/View/Hud/TopBar/Settings");
        F().game.Runtime().GetSystem<engine::UiInput>().KeyDown(engine::Key::Escape, false);
        F().game.driver.Press("Game/View/Hud/Boosters/Shuffle");
        Advance(0.05);
    }
    bool AnyPlayPopupShown() {
        return Shown(View().settingsPopups) || Shown(View().quitPopups) ||
               Shown(View().boostersPopups);
    }
};

enum class End { Clear, Fill };

struct GuardCase {
    const char* name;
    GameMode mode;
    int level;
    End end;
    bool adReady;
    // Chosen to fall in the wait before the end's popup, or while the gift is on its way.
    double pokeAfter;  // seconds after the deciding tap
    const char* endPopup;
    const char* wayOn;  // a button of the end's popup
};

// After the poke the end must run on as if nothing had been pressed, and its own popup must still
// react to its button.
TEST_F(LevelEndGuardTest, OnceTheLevelIsDecidedOnlyItsOwnPopupsOpenAndTheWayOnStaysReachable) {
    const GuardCase cases[] = {
        {"the clear's wait", GameMode::Adventure, 0, End::Clear, false, 0.2, "Cleared",
         "ButtonReplay"},
        {"the gift", GameMode::Adventure, 4, End::Clear, false, 0.9, "Cleared", "ButtonNext"},
        {"before the revive offer", GameMode::Adventure, 0, End::Fill, true, 0.8, "Revive",
         "ButtonRevive"},
        {"before the defeat", GameMode::Adventure, 0, End::Fill, false, 0.8, "Cleared",
         "ButtonHome"},
        // A defeat without a triple has no points: nothing to enter, only the way out.
        {"a ranked defeat", GameMode::Rank, 0, End::Fill, false, 0.3, "Username", "ButtonSkip"},
        {"the last ranked level", GameMode::Rank, 5, End::Clear, false, 0.2, "Username",
         "ButtonSave"},
    };
    // Six levels make index 4 the fifth level, which gives a gift, and index 5 the last. Seven
    // kinds are the least that can fill the tray without a triple.
    WritePacks(6, 7);
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(OpenPack(c.mode, c.level));
        if (c.adReady)
            AdReady();
        if (c.end == End::Clear)
            ClearBoard();
        else
            FillTray();
        Advance(c.pokeAfter);
        TryEveryPopup();
        EXPECT_FALSE(AnyPlayPopupShown());
        // Long enough for the end's popup to come up, and for a wrongly queued popup of play to
        // show itself.
        Advance(3.0);
        EXPECT_FALSE(AnyPlayPopupShown());

        const std::string popup = std::string("Game/View/") + c.endPopup;
        ASSERT_TRUE(F().game.driver.Find(popup)->ActiveSelf()) << "the end's popup is up";
        // Closing the popups of play leaves the end's popup where it is.
        Ctl().ButtonX();
        ASSERT_TRUE(F().game.driver.Find(popup)->ActiveSelf());
        // Saving needs a valid name; for the skipped defeat the name makes no difference.
        if (c.mode == GameMode::Rank)
            View().usernamePopups->enterName->SetValue("Ada");
        EXPECT_TRUE(F().game.driver.Press(popup + "/Frame/" + c.wayOn));
        if (c.mode == GameMode::Rank) {
            // The seven different cards of the defeat score nothing, so Skip leaves the board
            // empty, while the cleared last level enters one run.
            EXPECT_EQ(LocalLeaderboard(F().game.fake.preferences).Entries().size(),
                      F().Rules().Score() > 0 ? 1u : 0u)
                << "a run with points reaches the leaderboard";
        }
    }
}

TEST_F(LevelEndGuardTest, ATrayFilledWhileATriplesThirdCardLandsLosesOnce) {
    WritePacks(1, 8);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    AdReady();
    const std::vector<Type> kinds = F().KindsOnBoard();
    ASSERT_GE(kinds.size(), 8u);
    // Two of kind 0 and one each of kinds 1 to 3 put five cards in the tray.
    for (size_t i : {0, 0, 1, 2, 3})
        ASSERT_TRUE(F().TapKind(kinds[i]));
    Advance(0.3);
    // The third of kind 0 clears a triple that lands in 0.2 s; four more fill the tray first.
    ASSERT_TRUE(F().TapKind(kinds[0]));
    // The triple's three cards no longer count, though they are still landing: 5 + 1 - 3 = 3
    // cards, and these four make 7.
    for (size_t i : {4, 5, 6, 7})
        ASSERT_TRUE(F().TapKind(kinds[i]));
    ASSERT_TRUE((F().Rules().GetEnd() == rules::End::Lost));
    // By now the triple has landed as well. Its late step must neither undo the defeat nor start a
    // second end.
    Advance(1.4);
    ASSERT_TRUE(Shown(View().revivePopup));
    Advance(1.0);
    EXPECT_TRUE(Shown(View().revivePopup)) << "the offer stays";
    EXPECT_FALSE(Shown(View().clearedPopups));
    // A second run of the end would report these events again.
    EXPECT_EQ(Count("booster"), 1);
    EXPECT_EQ(Count("score_combo"), 1);
}

struct LateBoosterCase {
    const char* name;
    End end;
    Booster booster;
    const char* button;
};

TEST_F(LevelEndGuardTest, ABoosterPressedAfterTheLevelIsDecidedDoesNothingAndCostsNothing) {
    const LateBoosterCase cases[] = {
        {"shuffle in the clear's wait", End::Clear, Booster::shuffle, "Shuffle"},
        {"remove while the tray shrinks", End::Fill, Booster::remove, "Remove"},
        {"undo while the tray shrinks", End::Fill, Booster::undo, "Undo"},
    };
    WritePacks(1, 7);
    for (const LateBoosterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        // The stock goes into the store before the level is opened, because the level takes its
        // boosters from there.
        F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure({1, 1, 1, 0});
        ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
        if (c.end == End::Clear)
            ClearBoard();
        else
            FillTray();
        // Taken after the deciding tap, so any later difference comes from the booster alone.
        const size_t tray = F().TraySize();
        const size_t board = size_t(F().Rules().GetBoard().CardsOnBoard());
        // The press itself must succeed: the button still reacts, and it is the action behind it
        // that does nothing.
        ASSERT_TRUE(F().game.driver.Press(std::string("Game/View/Hud/Boosters/") + c.button));
        EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{1, 1, 1, 0}));
        EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)] +
                      F().Rules().Used()[size_t(Booster::undo)] +
                      F().Rules().Used()[size_t(Booster::shuffle)],
                  0);
        EXPECT_EQ(F().TraySize(), tray);
        EXPECT_EQ(size_t(F().Rules().GetBoard().CardsOnBoard()), board);
        // The stored stock is read only after the end has run, since that could write a wrong
        // count later.
        Advance(3.0);
        EXPECT_EQ(Player().GetDataAdventureMode(), (BoosterStock{1, 1, 1, 0}));
    }
}

// Here the refusal has to come from the game itself, as no button stands in front of it. The stock
// of two must stay whole in the running level and in the store, and no use may be counted.
TEST_F(LevelEndGuardTest, AShuffleOfAnEmptyBoardCostsNothing) {
    WritePacks(1, 7);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure({0, 0, 2, 0});
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 0));
    ClearBoard();
    // Straight to the stock's use, past the buttons.
    Ctl().ControlAdventureBooster(Booster::shuffle);
    EXPECT_EQ(F().Rules().GetStock()[2], 2);
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::shuffle)], 0);
    EXPECT_EQ(Player().GetDataAdventureMode()[2], 2);
}

}  // namespace
}  // namespace game

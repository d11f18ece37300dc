/*
 * Drives the leaderboard page and the daily entry of the home screen against a scripted server.
 * The fixture names the server before the scene opens; a test then sets up preferences, calls
 * Open() and decides when the waiting requests are answered or failed, so the states in between
 * can be checked too. Requests stay in the fake HTTP queue until then, and the server keeps a list
 * of the boards it was asked for. Without a server, or with one that fails, the page falls back to
 * the runs kept on the device.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/world_leaderboard.h"
#include "engine/core/logger.h"
#include "engine/ui/text.h"
#include "home/home_scene.h"
#include "home/leader_boards_popup.h"
#include "home_fixture.h"
#include "player/local_leaderboard.h"
#include "world_home_server.h"

namespace game {
namespace {

using Showing = LeaderBoardsPopup::Showing;

// The home screen with a world leaderboard's server named on the command line.
class WorldHomeTest : public HomeTest {
protected:
    // The address has to be in place before Open() builds the home screen. Inside this constructor
    // `server` is the flag and hides the member of the same name. The log stays off stderr for the
    // length of a test, until the destructor turns it on again.
    explicit WorldHomeTest(bool server = true) {
        engine::Logger::SetStderr(false);
        if (server)
            game.Runtime().GetSystem<platform::PlatformLink>().platform.server =
                WorldHomeServer::kAddress;
    }
    ~WorldHomeTest() override { engine::Logger::SetStderr(true); }

    LeaderBoardsPopup& Board() {
        return *game.driver.Get<LeaderBoardsPopup>("Home/Screen/Pages/Content/Leaderboard");
    }
    // Empty while the line's area is hidden, whatever text it still holds.
    std::string Line() { return Board().lineArea->ActiveSelf() ? Board().boardLine->text : ""; }
    HomeScene& Scene() { return *game.driver.Get<HomeScene>("Home/Screen"); }
    bool DailyShown() { return Scene().buttonDaily->ActiveInHierarchy(); }
    std::string DailyLabel() { return Scene().dailyLabel->text; }
    // std::ref passes the member itself: a copy would record the boards asked for in its own list,
    // and `server.boards` could stay empty.
    void AnswerAll() { game.fake.http.AnswerAll(std::ref(server)); }
    // Goes before Open(). With "gm" left unset the home screen is the tutorial's, without the
    // daily entry.
    void Past() { prefs.SetInt("gm", 1); }
    void LocalRuns() {
        LocalLeaderboard local(prefs);
        local.Add("Ann", 300, {2024, 3, 1});
        local.Add("Bob", 200, {2024, 3, 1});
    }

    WorldHomeServer server;
};

class NoServerHomeTest : public WorldHomeTest {
protected:
    NoServerHomeTest() : WorldHomeTest(false) {}
};

TEST_F(NoServerHomeTest, TheBoardIsTheDevicesAndSaysSoAndThereIsNoDailyEntry) {
    Past();
    LocalRuns();
    Open();
    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    EXPECT_EQ(Board().Current(), Showing::Local);
    EXPECT_EQ(Line(), "Ranked runs on this device");
    EXPECT_FALSE(Board().boardSwitch->ActiveSelf());
    ASSERT_EQ(Board().Rows().size(), 2u);
    EXPECT_EQ(Board().Rows()[0]->nameUser->text, "Ann");
    EXPECT_FALSE(DailyShown());
    // Neither opening the home screen nor turning to the board may send a request when no server
    // is named.
    EXPECT_TRUE(game.fake.http.requests.empty());
}

TEST_F(WorldHomeTest, TheWorldBoardShowsItsTopRowsAndThePlayersOwnRow) {
    Past();
    LocalRuns();
    Open();
    // Settles what opening the home screen asked for, registering included. The board's request is
    // then the only open one, and its `around` carries the id "p_me" that the registration
    // returned.
    AnswerAll();
    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    // Asked for, and on its way: a turning hourglass, not a frozen page.
    EXPECT_EQ(Board().Current(), Showing::Loading);
    EXPECT_TRUE(Board().loadingState->ActiveInHierarchy());
    EXPECT_TRUE(Board().Rows().empty());
    // Compared with the angle three frames later, to see that the icon really turns while the
    // request is open.
    const float turned = Board().loadingIcon->rect.localRotation;
    game.driver.Frames(3);
    EXPECT_NE(Board().loadingIcon->rect.localRotation, turned);
    ASSERT_EQ(game.fake.http.OpenCount(), 1u);
    EXPECT_EQ(game.fake.http.Next()->url,
              std::string(WorldHomeServer::kAddress) + "/v1/boards/rank?limit=100&around=p_me");
    AnswerAll();

    EXPECT_EQ(Board().Current(), Showing::World);
    EXPECT_FALSE(Board().loadingState->ActiveInHierarchy());
    EXPECT_EQ(Line(), "World · all time · 12345 players");
    const auto& rows = Board().Rows();
    ASSERT_EQ(rows.size(), 13u) << "twelve top rows and the player's own";
    EXPECT_EQ(rows[0]->nameUser->text, "Mia");
    EXPECT_EQ(rows[0]->point->text, "9120");
    // The first three ranks carry the top image as well as their number, and the strangers' rows
    // are not marked as the player's.
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(rows[i]->numberTop->text, std::to_string(i + 1));
        EXPECT_EQ(rows[i]->imgTop->Object().ActiveSelf(), i < 3) << i;
        EXPECT_FALSE(rows[i]->Mine());
    }
    EXPECT_EQ(rows[12]->numberTop->text, "4711");
    EXPECT_EQ(rows[12]->nameUser->text, "Me");
    EXPECT_TRUE(rows[12]->Mine());
    EXPECT_FALSE(rows[12]->imgTop->Object().ActiveSelf());
    // Twelve rows run past the panel; the player's own row stays in view below them, unscrolled.
    game.driver.Frames(1);
    // A rectangle's y is its lower edge and grows upwards. The twelfth row starts below the list's
    // lower edge, while the player's row has its upper edge at or under that line and its lower
    // edge still inside the panel, within half a unit.
    const engine::Rect list = Board().listView->WorldRect();
    const engine::Rect panel = Board().frame->WorldRect();
    const engine::Rect own = rows[12]->Object().WorldRect();
    ASSERT_LT(rows[11]->Object().WorldRect().y, list.y) << "the top rows overflow the list";
    EXPECT_LE(own.y + own.height, list.y + 0.5f);
    EXPECT_GE(own.y, panel.y - 0.5f);

    // This week's board, through the switch.
    ASSERT_TRUE(game.driver.Press("Home/Screen/Pages/Content/Leaderboard/BoardSwitch/ThisWeek"));
    EXPECT_EQ(Board().Current(), Showing::Loading);
    AnswerAll();
    // Each board is fetched by its own request: the switch went back to Loading and did not reuse
    // the first answer.
    EXPECT_EQ(server.boards, (std::vector<std::string>{"rank", "rank-week"}));
    EXPECT_EQ(Line(), "World · this week · 12345 players");
    EXPECT_TRUE(Board().switchHighlights[LeaderBoardsPopup::kThisWeek]->ActiveSelf());
    EXPECT_FALSE(Board().switchHighlights[LeaderBoardsPopup::kAllTime]->ActiveSelf());
}

TEST_F(WorldHomeTest, ThePlayersOwnRowAmongTheTopRowsIsNotShownTwice) {
    Past();
    // The top rows are now p_0, p_1 and p_2. The player's id is changed after registering is
    // answered, since that answer names p_me.
    server.top = 3;
    Open();
    AnswerAll();
    // The server's top rows hold this player as its second.
    prefs.SetString(WorldLeaderboard::playerKey, "p_1");
    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    AnswerAll();
    const auto& rows = Board().Rows();
    // The server still sends its row for rank 4711 in `around`. It is dropped because the player
    // is already among the top rows, so there are three rows and not four.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[1]->Mine());
    EXPECT_FALSE(rows[0]->Mine());
}

TEST_F(WorldHomeTest, AnUnreachableServerLeavesTheDevicesBoardAndSaysSo) {
    Past();
    LocalRuns();
    Open();
    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    // Every request fails: registering first, then the board.
    while (game.fake.http.OpenCount() > 0)
        game.fake.http.Fail();
    // A server is named here, so the line gives the reason for the local board, unlike the plain
    // text shown when there is none.
    EXPECT_EQ(Board().Current(), Showing::Local);
    EXPECT_EQ(Line(), "This device only: the world board cannot be reached");
    EXPECT_FALSE(Board().boardSwitch->ActiveSelf());
    ASSERT_EQ(Board().Rows().size(), 2u);
    EXPECT_EQ(Board().Rows()[1]->nameUser->text, "Bob");
}

TEST_F(WorldHomeTest, TheDailyEntrySaysWhetherTodaysChallengeIsAtHand) {
    Past();
    Open();
    ASSERT_TRUE(DailyShown());
    EXPECT_EQ(DailyLabel(), "Daily…");
    // Tapped before the challenge is there: nothing is dealt in its place.
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonDaily"));
    EXPECT_FALSE(launched);
    game.fake.http.Fail();
    EXPECT_EQ(DailyLabel(), "Offline");
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonDaily"));
    // The same two frames are enough for the launch further down, so a launch caused by this press
    // would have shown by now.
    game.driver.Frames(2);
    EXPECT_FALSE(launched);

    // The server is back: the retry registers, and the tickets and the challenge come.
    game.fake.timer.Advance(WorldLeaderboard::kLongestRetry);
    AnswerAll();
    EXPECT_EQ(DailyLabel(), "Daily");
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonDaily"));
    game.driver.Frames(2);
    ASSERT_TRUE(launched);
    // Mode and level come from the server's challenge, "adventure" and number 3, not from the
    // player's own progress.
    EXPECT_TRUE(launched->daily);
    EXPECT_EQ(launched->mode, GameMode::Adventure);
    EXPECT_EQ(launched->level, 3);
}

// Past() is left out on purpose. The requests are answered, so the entry is not missing for want
// of a challenge.
TEST_F(WorldHomeTest, TheTutorialHasNoDailyEntry) {
    Open();
    AnswerAll();
    EXPECT_FALSE(DailyShown());
    EXPECT_FALSE(Scene().toggleRank->ActiveSelf());
}

}  // namespace
}  // namespace game

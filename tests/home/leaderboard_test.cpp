/*
 * Checks the stored leaderboard on a fake preference store, then the home page that draws it. The
 * board tests add runs or plant raw text and compare the sorted entries read back. The page tests
 * either store runs before the home screen opens, or hand the page a list of players with OnInit
 * and then fill the rows with SetInfoItemsTopUsers, in that order. The page keeps its rows between
 * fills, so the later tests also look at what an earlier fill leaves behind.
 */
#include <gtest/gtest.h>

#include "home/leader_boards_popup.h"
#include "home_fixture.h"
#include "platform/fake/fake_preferences.h"
#include "player/local_leaderboard.h"

namespace game {
namespace {

constexpr platform::LocalDate kDay{2024, 3, 1};

TEST(LocalLeaderboardTest, KeepsValidRunsBestFirstAcrossRestarts) {
    platform::FakePreferences prefs;
    {
        LocalLeaderboard board(prefs);
        EXPECT_TRUE(board.Add("Ann", 300, kDay));
        EXPECT_TRUE(board.Add("Bob", 900, {2024, 3, 2}));
        EXPECT_TRUE(board.Add("Cy", 300, {2024, 3, 3}));
        // The stored text separates entries with '~' and fields with ':', so a name holding either
        // would split wrongly when read back. An empty name, a space and a letter outside ASCII
        // are refused as well.
        for (const char* bad : {"", "Ann Lee", "a~b", "x:y", "Zoë"}) {
            EXPECT_FALSE(board.Add(bad, 100, kDay)) << bad;
        }
        EXPECT_FALSE(board.Add("Neg", -1, kDay));
    }
    // A second board over the same preferences sees just what the first one stored. Ann and Cy
    // both have 300 points; Ann, added first and with the earlier date, stays ahead.
    LocalLeaderboard again(prefs);
    const std::vector<LocalLeaderboard::Entry> expected{
        {"Bob", 900, {2024, 3, 2}}, {"Ann", 300, kDay}, {"Cy", 300, {2024, 3, 3}}};
    EXPECT_EQ(again.Entries(), expected);
}

TEST(LocalLeaderboardTest, DamagedTextKeepsTheReadableEntries) {
    platform::FakePreferences prefs;
    // Split at '~', this gives seven pieces, of which two are readable. The others are an empty
    // piece, one without fields, a name with a space, a score that is no number and a month 13.
    // Ed's date is valid because 2024 is a leap year.
    prefs.SetString(LocalLeaderboard::LeaderboardKey,
                    "Ann:50:2024-03-01~~bad~Bo b:9:2024-01-01~Cy:x:2024-01-01~Di:70:2024-13-01~"
                    "Ed:80:2024-02-29");
    LocalLeaderboard board(prefs);
    const std::vector<LocalLeaderboard::Entry> expected{{"Ed", 80, {2024, 2, 29}},
                                                        {"Ann", 50, kDay}};
    EXPECT_EQ(board.Entries(), expected);
}

TEST(LocalLeaderboardTest, KeepsOnlyTheBestHundred) {
    platform::FakePreferences prefs;
    LocalLeaderboard board(prefs);
    // 37 and 250 share no factor, so the 250 runs get each score from 0 to 249 once, in mixed
    // order. The best hundred are therefore 249 down to 150.
    for (int i = 0; i < 250; ++i)
        board.Add("P" + std::to_string(i), (i * 37) % 250, kDay);
    const auto entries = board.Entries();
    ASSERT_EQ(entries.size(), LocalLeaderboard::kMaxEntries);
    EXPECT_EQ(entries.front().score, 249);
    EXPECT_EQ(entries.back().score, 150);
}

class LeaderboardPageTest : public HomeTest {
protected:
    LeaderBoardsPopup& Board() {
        return *game.driver.Get<LeaderBoardsPopup>("Home/Screen/Pages/Content/Leaderboard");
    }
    bool EmptyShown() { return Board().emptyState->ActiveInHierarchy(); }
};

TEST_F(LeaderboardPageTest, NobodyYetShowsTheInvitation) {
    Open();
    EXPECT_TRUE(Board().Rows().empty());
    EXPECT_TRUE(EmptyShown());
}

TEST_F(LeaderboardPageTest, FiveRunsShowFiveRowsWithMedalsOnTheFirstThree) {
    // The runs go into the store before the home screen opens, so the rows come from there without
    // an OnInit call by the test.
    LocalLeaderboard board(prefs);
    const int scores[] = {120, 480, 300, 90, 260};
    for (int i = 0; i < 5; ++i)
        board.Add("P" + std::to_string(i), scores[i], kDay);
    Open();
    const auto& rows = Board().Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(EmptyShown());
    const char* names[] = {"P1", "P2", "P4", "P0", "P3"};
    const char* points[] = {"480", "300", "260", "120", "90"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->numberTop->text, std::to_string(i + 1));
        EXPECT_EQ(rows[i]->nameUser->text, names[i]);
        EXPECT_EQ(rows[i]->point->text, points[i]);
        // The fourth and fifth rows have the medal image switched off, so its sprite is compared
        // for the first three alone.
        EXPECT_EQ(rows[i]->imgTop->Object().ActiveSelf(), i < 3) << i;
        if (i < 3) {
            EXPECT_EQ(rows[i]->imgTop->sprite, Board().spriteTop[i]);
        }
    }
    // Rows lie one under the other.
    EXPECT_GT(rows[0]->Object().WorldPosition().y, rows[1]->Object().WorldPosition().y);
}

TEST_F(LeaderboardPageTest, TwoHundredFiftyPlayersShowAHundredRowsBestFirstAndRefillsReuseThem) {
    Open();
    std::vector<ItemUser> users;
    for (int i = 0; i < 250; ++i)
        users.push_back({i, "P" + std::to_string(i), 1000 - i});
    Board().OnInit(users);
    EXPECT_EQ(Board().maxTop, 100);
    Board().SetInfoItemsTopUsers();
    ASSERT_EQ(Board().Rows().size(), 100u);
    EXPECT_EQ(Board().Rows().front()->point->text, "1000");
    EXPECT_EQ(Board().Rows().back()->point->text, "901");
    EXPECT_EQ(Board().Rows().back()->numberTop->text, "100");
    Board().OnInit({users.begin(), users.begin() + 2});
    Board().SetInfoItemsTopUsers();
    EXPECT_EQ(Board().Rows().size(), 2u);
    // The second fill needs two rows and takes them from the hundred already made; a higher count
    // would mean that refilling creates new ones.
    EXPECT_EQ(Board().userTemplate->CreatedCount(), 100u);
    size_t activeRows = 0;
    for (size_t i = 0; i < Board().listContent->ChildCount(); ++i) {
        activeRows += Board().listContent->Child(i)->ActiveSelf();
    }
    EXPECT_EQ(activeRows, 2u);
}

TEST_F(LeaderboardPageTest, ThePanelHugsItsRowsButNeverOutgrowsThePage) {
    Open();
    LeaderBoardsPopup& board = Board();
    // The tallest the panel may be: the page's height less the margins above and below the frame.
    const float room = board.Object().Size().y - board.frameTop - board.frameBottom;
    struct Case {
        int players;
        float height;
    };
    // With no players the panel takes the whole room, three rows shrink it to their own height
    // plus padding, and a hundred rows are cut off at the room.
    const Case cases[] = {
        {0, room},
        {3, 3 * board.rowHeight + board.framePadding},
        {100, room},
    };
    for (const Case& c : cases) {
        std::vector<ItemUser> users;
        for (int i = 0; i < c.players; ++i)
            users.push_back({i, "P" + std::to_string(i), 1000 - i});
        board.OnInit(users);
        board.SetInfoItemsTopUsers();
        EXPECT_FLOAT_EQ(board.frame->Size().y, c.height) << c.players << " players";
        const engine::Rect panel = board.frame->WorldRect();
        const engine::Rect page = board.Object().WorldRect();
        EXPECT_GE(panel.y, page.y) << c.players << " players: the panel stays on the page";
    }
}

}  // namespace
}  // namespace game

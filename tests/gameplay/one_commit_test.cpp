/*
 * Checks that what one game event changes in the store is written in a single commit, so a player
 * who quits at any moment finds either all of it or none. The fake preferences keep a log of
 * commits, each a list of keys. A test notes the log's length, triggers the event, and searches
 * the entries added since. Two further tests look at the stored values themselves: after a quit in
 * the middle of a win, and with numbers already at the limit of int.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

#include "gameplay/cleared.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/gift_booster.h"
#include "gameplay/level_end_fixture.h"

namespace game {
namespace {

// The using declarations make inherited helpers public. The case lambdas reach the fixture through
// a OneCommitTest&, and C++ does not allow protected members through a base reference, even inside
// a test's body.
class OneCommitTest : public LevelEndTest {
public:
    // For the cases' steps.
    using LevelEndTest::Advance;
    using LevelEndTest::ClearBoard;
    using LevelEndTest::F;
    using LevelEndTest::FillTray;
    using LevelEndTest::OpenPack;

protected:
    platform::FakePreferences& Store() { return F().game.fake.preferences; }
    size_t Commits() { return Store().commits.size(); }
    // Fails unless the keys written since commit `since` that are among `keys` are all of them,
    // written in a single commit.
    ::testing::AssertionResult OneCommitOf(size_t since, const std::set<std::string>& keys) {
        std::vector<std::vector<std::string>> touching;
        for (size_t i = since; i < Store().commits.size(); ++i) {
            // Commits holding none of the wanted keys are passed over, so unrelated writes during
            // the event do no harm.
            const std::vector<std::string>& commit = Store().commits[i];
            if (std::any_of(commit.begin(), commit.end(),
                            [&](const std::string& k) { return keys.count(k) > 0; }))
                touching.push_back(commit);
        }
        std::string listed;
        for (const auto& commit : touching) {
            listed += " [";
            for (const std::string& k : commit)
                listed += " " + k;
            listed += " ]";
        }
        // Zero fails as well as two: an event that wrote nothing is no success. For {gm, crl}, a
        // commit with gm followed by one with crl counts 2 and fails.
        if (touching.size() != 1)
            return ::testing::AssertionFailure()
                   << touching.size() << " commits touch the keys:" << listed;
        // Only missing keys fail; the commit may hold others besides.
        for (const std::string& key : keys) {
            if (std::find(touching[0].begin(), touching[0].end(), key) == touching[0].end())
                return ::testing::AssertionFailure() << key << " is missing from" << listed;
        }
        return ::testing::AssertionSuccess();
    }
};

// The split into two steps decides what counts: writes made in `before` are left out, those made
// in `event` are checked.
struct EventCase {
    const char* name;
    std::function<void(OneCommitTest&)> before;  // up to the moment of the event
    std::function<void(OneCommitTest&)> event;
    std::set<std::string> keys;
};

TEST_F(OneCommitTest, EveryKeyOneEventChangesLandsInOneCommit) {
    const auto open = [](GameMode mode, int level, int highest = 0) {
        // Captures by copy, because the returned function runs after the parameters of `open` are
        // gone.
        return [=](OneCommitTest& t) {
            // A failed ASSERT leaves only this lambda; the case's later steps still run.
            ASSERT_TRUE(t.F().game.Boot("Scenes/Entry", 1));
            t.F().game.Get<PlayerService>()->SetHighestLevel(highest);
            t.F().game.Get<PlayerService>()->SetWinningStreak(2);
            ASSERT_TRUE(t.OpenPack(mode, level));
        };
    };
    const auto clear = [](OneCommitTest& t) {
        t.ClearBoard();
        // Long enough to run past the gift popup, which is up half a second after the win, so a
        // key written late in the sequence shows up as a second commit.
        t.Advance(3.0);
    };
    const auto lose = [](OneCommitTest& t) {
        t.FillTray();
        t.Advance(3.0);
    };
    const EventCase cases[] = {
        {"launching an adventure level",
         [](OneCommitTest& t) { ASSERT_TRUE(t.F().game.Boot("Scenes/Entry", 1)); },
         [](OneCommitTest& t) {
             // The launch is itself the event here, so it must not happen in `before`, as it does
             // in the cases built with `open`.
             LaunchGame(t.F().game.Runtime(), GameMode::Adventure, 1, "");
             t.F().game.driver.Frames(2);
         },
         {"gm", "crl"}},
        {"launching a ranked run",
         [](OneCommitTest& t) { ASSERT_TRUE(t.F().game.Boot("Scenes/Entry", 1)); },
         [](OneCommitTest& t) {
             LaunchGame(t.F().game.Runtime(), GameMode::Rank, 0, "");
             t.F().game.driver.Frames(2);
         },
         {"gm", "crl", "rks", "rrm", "rud", "rsf", "rsl"}},
        {"a tutorial level won", open(GameMode::Tutorial, 2), clear, {"crl", "lvl"}},
        {"the tutorial's last level won", open(GameMode::Tutorial, 5), clear, {"gm", "lvl"}},
        {"a ranked level won",
         open(GameMode::Rank, 2),
         clear,
         {"crl", "rks", "rrm", "rud", "rsf", "rsl", "rtu"}},
        {"an adventure win with its gift",
         open(GameMode::Adventure, 4, 4),
         clear,
         {"cwn", "lvl", "brm", "bud", "bsf", "htr", "str", "mst"}},
        {"an adventure defeat", open(GameMode::Adventure, 0), lose, {"crl", "htr", "wst", "cwn"}},
        {"an adventure booster used",
         [](OneCommitTest& t) {
             ASSERT_TRUE(t.F().game.Boot("Scenes/Entry", 1));
             // One shuffle, the third number, is stored before the level opens, so the press uses
             // up stock.
             t.F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure({0, 0, 1, 0});
             ASSERT_TRUE(t.OpenPack(GameMode::Adventure, 0));
         },
         [](OneCommitTest& t) {
             ASSERT_TRUE(t.F().game.driver.Press("Game/View/Hud/Boosters/Shuffle"));
         },
         {"brm", "bud", "bsf"}},
    };
    // With six levels, index 5 is the last one, as the tutorial's final case needs.
    WritePacks(6, 7);
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.before(*this);
        // Taken after the preparation, whose own writes would otherwise be counted.
        const size_t since = Commits();
        c.event(*this);
        EXPECT_TRUE(OneCommitOf(since, c.keys));
    }
}

TEST_F(OneCommitTest, AQuitDuringTheGiftKeepsTheWinWithTheGift) {
    WritePacks(6, 1);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    F().game.Get<PlayerService>()->SetHighestLevel(4);
    // Four levels have stars and scores, so the win at index 4 has to add a fifth entry.
    F().game.Get<PlayerService>()->SetListStars({3, 3, 3, 3});
    F().game.Get<PlayerService>()->SaveBestScore({9, 9, 9, 9});
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 4));
    ClearBoard();
    // Half a second lands between the two popups: the gift is up, the result is not. The asserts
    // below stop the test if that timing shifts.
    Advance(0.5);
    ASSERT_TRUE(Shown(View().giftBoosterPopups));
    ASSERT_FALSE(Shown(View().clearedPopups));
    // The player leaves now; what the store holds is what the next start finds.
    F().game.Runtime().LoadScene("Home");
    Advance(0.1);
    const BoosterStock stock = Player().GetDataAdventureMode();
    // The stock began empty and any of the three boosters may be the gift, so only their sum is
    // fixed.
    EXPECT_EQ(stock[0] + stock[1] + stock[2], 1) << "the gift";
    EXPECT_EQ(Player().GetWinningStreak(), 1);
    EXPECT_EQ(Player().GetHighestLevel(), 5);
    EXPECT_EQ(Player().GetMaxStage(), 4);
    ASSERT_EQ(Player().GetListStars().size(), 5u);
    EXPECT_GT(Player().GetBestScoreByLevel(4), 0);
    // Leaving early must neither drop the event nor send it twice.
    EXPECT_EQ(Count("level_end"), 1);
}

// Stored numbers at their limit stay there: a win past the longest streak or a stored level at
// the top must not wrap into a negative one (and is no undefined overflow under the sanitizers).
TEST_F(OneCommitTest, AWinWithStoredNumbersAtTheirLimitKeepsThemThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    WritePacks(3, 1);
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    F().game.Get<PlayerService>()->SetWinningStreak(kMax);
    F().game.Get<PlayerService>()->SetHighestLevel(kMax);
    ASSERT_TRUE(OpenPack(GameMode::Adventure, 1));
    ClearBoard();
    Advance(3.0);
    EXPECT_EQ(Player().GetWinningStreak(), kMax);
    EXPECT_EQ(Player().GetHighestLevel(), kMax);
    // Next from a level stored at the very top asks for the top again, not for a negative one.
    Ctl().currentLevel = kMax;
    Ctl().ButtonNextLevel();
    EXPECT_EQ(Player().GetCurrentLevel(), kMax);
}

}  // namespace
}  // namespace game

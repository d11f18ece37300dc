/*
 * Plays ranked and daily runs through to the name popup, then checks how the cards were dealt,
 * what was queued for the server and what stayed on the device. The helpers put the server,
 * tickets and daily challenge into the fake preferences, and this must be done before the level is
 * launched and after any Fresh(). ClearBoard() wins a level, saving the name finishes the run,
 * Queued() reads the stored result, and ExpectReplays() plays it again through the rules without
 * the scene.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/game_parameter.h"
#include "common/world_leaderboard.h"
#include "engine/core/bounded_file.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/level_end_fixture.h"
#include "gameplay/username.h"
#include "levels/board.h"
#include "levels/sha256.h"
#include "player/local_leaderboard.h"
#include "rules/deal.h"
#include "rules/replay.h"
#include "rules/run.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Two different 64-character seeds, so that a run dealt from the wrong ticket shows. Both must
// parse, because the tests dereference the parsed seed directly.
const std::string kRankSeed = std::string(60, '1') + "beef";
const std::string kDailySeed = std::string(60, '2') + "cafe";

// Ranked runs and the daily challenge with a world leaderboard's tickets at hand: a player the
// server knows, whose tickets were fetched on an earlier visit of the home screen.
class WorldRunTest : public LevelEndTest {
protected:
    platform::FakePreferences& Store() { return F().game.fake.preferences; }

    // Sets the server and a known player but no ticket, so a test can tell having a server apart
    // from having a ticket.
    void WithServer() {
        F().game.Runtime().GetSystem<platform::PlatformLink>().platform.server =
            "http://127.0.0.1:8787";
        Store().SetString(WorldLeaderboard::playerKey, "p_1");
        Store().SetString(WorldLeaderboard::tokenKey, "t");
    }
    // The last field is left empty for a ranked ticket. The daily ticket carries its challenge's
    // date there.
    void HoldRankTicket() {
        Store().SetString(
            WorldLeaderboard::rankTicketKey,
            world::StoreTicket({"r_rank", *rules::Seed::Parse(kRankSeed), Far(), ""}));
    }
    // Today's challenge: adventure level `number` of the pack, dealt with `kinds` kinds.
    void HoldDaily(int number, int kinds, const std::string& hash) {
        // The challenge and its ticket are stored under separate keys but share one seed and one
        // date. HoldDaily(2, 5, hash) describes level file "2.json" dealt with 5 kinds.
        world::Daily daily;
        daily.date = "2026-12-24";
        daily.board = "daily-2026-12-24";
        daily.mode = "adventure";
        daily.number = number;
        daily.level = std::to_string(number) + ".json";
        daily.hash = hash;
        daily.kinds = kinds;
        daily.seed = *rules::Seed::Parse(kDailySeed);
        Store().SetString(WorldLeaderboard::dailyKey, world::StoreDaily(daily));
        Store().SetString(WorldLeaderboard::dailyTicketKey,
                          world::StoreTicket({"r_day", daily.seed, Far(), daily.date}));
    }
    // Long after the test, but within what a ticket's time can be.
    static int64_t Far() { return int64_t(1) << 40; }
    // Hashes the text of the level file as it is on disk, reading at most 1 MiB (1 << 20 bytes),
    // so even a change of spacing gives another hash.
    std::string FileHash(const std::string& mode, int level) {
        const std::string path =
            (F().folder.path / "levels" / mode / (std::to_string(level) + ".json")).string();
        return levels::Sha256::Hex(engine::ReadBoundedFile(path, size_t(1) << 20).text);
    }
    // The kinds dealt from a seed, as the server deals them.
    std::vector<int> DealtFrom(const rules::Seed& seed, int kinds) {
        // Takes the card count from the board in play, so the level must be loaded before this is
        // called. A fresh Random from the seed makes the result repeatable.
        rules::Random random(seed);
        return rules::DealKinds(F().Rules().GetBoard().CardCount(), kinds, random);
    }
    std::optional<world::Finished> Queued() {
        // Opens the queue anew over the stored preferences, so it sees what was saved and not what
        // the game holds in memory. An empty queue gives nullopt.
        RunQueue queue(Store());
        return queue.Empty() ? std::nullopt : world::LoadFinished(*queue.Front());
    }
    // Each level of the finished run replays through the rules alone to the end the game
    // showed, from the pile of its level file; the score is the last level's.
    void ExpectReplays(const Json& body, const std::string& mode, int level = 0) {
        // A ranked run of two levels from 0 ends at 0 + 2 - 1 = 1, and a daily run of one level
        // from 2 ends at 2 + 1 - 1 = 2.
        const int last = level + int(body.at("levels").size()) - 1;
        for (const Json& entry : body.at("levels")) {
            SCOPED_TRACE(level);
            EXPECT_EQ(entry.at("hash"), FileHash(mode, level));
            const rules::ParsedRun parsed = rules::ParseRun(entry.at("run").get<std::string>());
            ASSERT_TRUE(parsed.run) << parsed.error;
            // The pile comes from the file and the moves from the queued text, so nothing from the
            // running game can hide a wrong record.
            const LevelLoadResult file = LoadLevelFile(
                (F().folder.path / "levels" / mode / (std::to_string(level) + ".json")).string());
            ASSERT_TRUE(file.level);
            const rules::ReplayResult replay =
                rules::Replay(levels::PileOf(*file.level), *parsed.run);
            ASSERT_TRUE(replay.Ok()) << replay.Describe();
            EXPECT_EQ(replay.figures.end, rules::End::Won);
            if (level == last) {
                EXPECT_EQ(replay.figures.score, body.at("score").get<int>());
            }
            // Entries carry no level number that is read here, so they must be in playing order
            // with no gaps.
            ++level;
        }
    }
};

TEST_F(WorldRunTest, ARankedRunWithATicketDealsEachLevelFromItsSeedAndIsQueuedWhole) {
    WritePacks(2, 5);
    WithServer();
    HoldRankTicket();
    const rules::Seed seed = *rules::Seed::Parse(kRankSeed);
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(Ctl().currentLevel, level);
        ASSERT_TRUE(Ctl().WorldRun()) << "the run spans the reload of each level";
        // Each level has its own seed, derived from the ticket's seed and the level number, and
        // ranked levels are dealt with kTypeCount kinds.
        EXPECT_EQ(F().Rules().GetBoard().Kinds(), DealtFrom(seed.ForLevel(level), kTypeCount));
        ClearBoard();
        Advance(0.8);
    }
    ASSERT_TRUE(Shown(View().usernamePopups));
    // Read before the name is saved, while the last level is still in the scene, to compare with
    // the queued score.
    const int shown = F().Rules().Score();
    View().usernamePopups->enterName->SetValue("Ada42");
    ASSERT_TRUE(F().game.driver.Press("Game/View/Username/Frame/ButtonSave"));

    const std::optional<world::Finished> finished = Queued();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->run, "r_rank");
    const Json body = Json::parse(finished->body);
    EXPECT_EQ(body.at("name"), "Ada42");
    EXPECT_EQ(body.at("score"), shown);
    ASSERT_EQ(body.at("levels").size(), 2u);
    ExpectReplays(body, "rank");
    // The device's own board has it too, as before.
    ASSERT_EQ(LocalLeaderboard(Store()).Entries().size(), 1u);
    EXPECT_EQ(LocalLeaderboard(Store()).Entries()[0].score, shown);
}

TEST_F(WorldRunTest, ARankedRunWithoutATicketIsDealtAsBeforeAndStaysOnTheDevice) {
    WritePacks(1, 5);
    const uint64_t seed = 77;
    std::vector<int> before;
    // The first pass has no server and the second has a server but no ticket. Both must give the
    // same deal from the same seed.
    for (bool server : {false, true}) {
        SCOPED_TRACE(server);
        Fresh();
        if (server)
            WithServer();
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        // Seeded after the boot and before the launch, so both passes deal from the same random
        // state.
        F().game.Runtime().Rng().Seed(seed);
        LaunchGame(F().game.Runtime(), GameMode::Rank, 0, "");
        F().game.driver.Frames(2);
        EXPECT_FALSE(Ctl().WorldRun());
        if (before.empty())
            before = F().Rules().GetBoard().Kinds();
        else
            EXPECT_EQ(F().Rules().GetBoard().Kinds(), before);
        ClearBoard();
        Advance(0.8);
        View().usernamePopups->enterName->SetValue("Bo");
        ASSERT_TRUE(F().game.driver.Press("Game/View/Username/Frame/ButtonSave"));
        // The name is saved on both passes, but without a ticket nothing is queued and the score
        // goes to the local board alone.
        EXPECT_FALSE(Queued());
        EXPECT_EQ(LocalLeaderboard(Store()).Entries().size(), 1u);
    }
}

TEST_F(WorldRunTest, StartingARankedRunOverTakesTheNextTicket) {
    WritePacks(2, 5);
    WithServer();
    HoldRankTicket();
    ASSERT_TRUE(OpenPack(GameMode::Rank, 0));
    ClearBoard();
    Advance(0.8);
    // Restarts from the second level, so returning to level 0 below shows that the whole run
    // started over and not just the level.
    ASSERT_EQ(Ctl().currentLevel, 1);
    Ctl().ButtonSettings();
    ASSERT_TRUE(F().game.driver.Press("Game/View/Settings/Frame/ButtonRestart"));
    ASSERT_TRUE(F().game.driver.Press("Game/View/Restart/Frame/ButtonYes"));
    Advance(0.1);
    // The ticket dealt the run given up; no other was fetched, so this one is the device's.
    EXPECT_EQ(Ctl().currentLevel, 0);
    EXPECT_FALSE(Ctl().WorldRun());
    EXPECT_FALSE(F().game.Get<WorldLeaderboard>()->CurrentRun());
}

TEST_F(WorldRunTest, TheDailyChallengeIsTheServersDealWithNothingInStockAndKeepsNoProgress) {
    WritePacks(3, 15);
    WithServer();
    // The hash must be that of the local level file. The last test shows that a challenge with
    // another hash is not played.
    HoldDaily(2, 5, FileHash("adventure", 2));
    Store().SetString(WorldLeaderboard::nameKey, "Ann");
    ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
    PlayerService& player = *F().game.Get<PlayerService>();
    player.SetCoached();
    // A stock that is not empty, so the check for an empty one below proves that the daily
    // challenge ignores what the player owns.
    player.SaveQuantityBoosterAdventure({2, 2, 2, 0});
    player.SetGameMode(int(GameMode::Adventure));
    player.SetHighestLevel(0);
    // Marks the next game as daily level 2, so it has to come before the Game scene is loaded.
    GameParameter::PassModeDaily(F().game.Runtime(), 2);
    F().game.Runtime().LoadScene("Game");
    F().game.driver.Frames(2);

    ASSERT_TRUE(Ctl().IsDaily());
    ASSERT_TRUE(Ctl().WorldRun());
    EXPECT_EQ(Ctl().currentLevel, 2);
    EXPECT_EQ(F().Rules().GetSetup().kinds, 5) << "the server's kinds, not the pack's 15";
    EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{}));
    EXPECT_EQ(F().Rules().GetBoard().Kinds(), DealtFrom(*rules::Seed::Parse(kDailySeed), 5));
    // A booster for a video is the attempt's alone.
    AdReady();
    Ctl().ButtonClaim(Booster::remove);
    WatchAd();
    // The claimed booster is added to the attempt's stock, which started at zero, while the saved
    // 2, 2, 2, 0 stays as it was.
    EXPECT_EQ(F().Rules().GetStock(), (BoosterStock{1, 0, 0, 0}));
    EXPECT_EQ(player.GetDataAdventureMode(), (BoosterStock{2, 2, 2, 0}));

    ClearBoard();
    Advance(0.8);
    ASSERT_TRUE(Shown(View().usernamePopups)) << "no result popup: the name comes next";
    // The name stored before the boot is already filled in, so the test saves without typing one.
    EXPECT_EQ(View().usernamePopups->enterName->Value(), "Ann");
    const int shown = F().Rules().Score();
    ASSERT_TRUE(F().game.driver.Press("Game/View/Username/Frame/ButtonSave"));

    const std::optional<world::Finished> finished = Queued();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->run, "r_day");
    EXPECT_EQ(finished->board, "daily");
    const Json body = Json::parse(finished->body);
    EXPECT_EQ(body.at("name"), "Ann");
    EXPECT_EQ(body.at("score"), shown);
    ASSERT_EQ(body.at("levels").size(), 1u);
    // Starts at 2 because the single entry was played on level file 2, not on the first of the
    // pack.
    ExpectReplays(body, "adventure", 2);
    const rules::ParsedRun parsed =
        rules::ParseRun(body.at("levels")[0].at("run").get<std::string>());
    ASSERT_TRUE(parsed.run);
    EXPECT_EQ(parsed.run->seed.ToText(), kDailySeed);
    // The recorded setup holds the stock the attempt started with, so the booster claimed during
    // play does not appear in it.
    EXPECT_EQ(parsed.run->setup.stock, (rules::Stock{}));

    // Nothing of the adventure changed, and the device's ranked board has no daily run.
    EXPECT_EQ(player.GetDataAdventureMode(), (BoosterStock{2, 2, 2, 0}));
    EXPECT_TRUE(player.GetListStars().empty());
    EXPECT_FALSE(player.GetBestScore(std::nullopt).has_value());
    EXPECT_EQ(player.GetHighestLevel(), 0);
    EXPECT_TRUE(LocalLeaderboard(Store()).Entries().empty());
    // The scene change needs a little time after the save, so the scene name is checked last.
    Advance(0.1);
    EXPECT_EQ(F().game.Runtime().CurrentSceneName(), "Scenes/Home");
}

TEST_F(WorldRunTest, ADailyChallengeThatCannotBeDealtAsTheServerDealsItIsNotPlayed) {
    struct Case {
        const char* name;
        bool ticket;
        bool sameFile;
    };
    // Each case breaks one condition. Without a ticket HoldDaily() is not called at all, so the
    // challenge itself is absent too and `sameFile` has no effect.
    const Case cases[] = {
        {"no ticket at hand", false, true},
        {"another level file", true, false},
    };
    WritePacks(3, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        WithServer();
        if (c.ticket)
            HoldDaily(1, 5, c.sameFile ? FileHash("adventure", 1) : std::string(64, '0'));
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        GameParameter::PassModeDaily(F().game.Runtime(), 1);
        F().game.Runtime().LoadScene("Game");
        F().game.driver.Frames(2);
        // The scene and its controller exist, but no level was loaded. Rules() is null in this
        // state, so nothing that reads the board may be called here.
        EXPECT_FALSE(Ctl().levelLoaded);
        EXPECT_EQ(Ctl().Rules(), nullptr) << "nothing else is dealt in its place";
        EXPECT_TRUE(Shown(View().noticePopups));
    }
}

}  // namespace
}  // namespace game

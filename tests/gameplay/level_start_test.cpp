/*
 * Checks what a level looks like at the moment it starts: the scale and place of its pile, the
 * number of card kinds, the ranked state carried over, and the notices for a level or network that
 * fails. The scale rule is tried first as a plain function on a table of numbers. The other tests
 * start a whole game through a fixture and then read the controller, the HUD and the rules object
 * it built. Order matters in them: stored progress, config, level file and network state are set
 * before the game scene loads, because the start of the level takes them in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "engine/core/logger.h"
#include "engine/ui/canvas.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_fixture.h"
#include "gameplay/level_end_fixture.h"
#include "levels/manifest.h"
#include "rules/ranked_run.h"

namespace game {
namespace {

TEST(BoardScaleTest, FollowsTheFourRulesInOrder) {
    struct Case {
        const char* label;
        float W, H, A, B, S;
        float scale;
    };
    // The area is 1000 by 800 and the screen 1080 wide. A width of 1250 gives 1000/1250 = 0.8. A
    // height of 900 gives 800/900 while the pile is narrower than the screen. Once it is wider,
    // 1200 by 900 gives 1000/1200 = 0.833, the smaller of the two ratios (the height alone would
    // give 0.889). A height of exactly 800 still counts as fitting.
    for (const Case& c : {
             Case{"fits", 1000, 800, 500, 400, 1080, 1.0f},
             Case{"only the width overflows", 1000, 800, 1250, 700, 1080, 0.8f},
             Case{"the height overflows, narrower than the screen", 1000, 800, 600, 900, 1080,
                  800.0f / 900.0f},
             Case{"both overflow, wider than the screen", 1000, 800, 1200, 900, 1080,
                  1000.0f / 1200.0f},
             Case{"both overflow, the width more", 1000, 800, 2000, 900, 1080, 0.5f},
             Case{"exactly the area's height", 1000, 800, 600, 800, 1080, 1.0f},
         }) {
        SCOPED_TRACE(c.label);
        EXPECT_FLOAT_EQ(GameController::BoardScale(c.W, c.H, c.A, c.B, c.S), c.scale);
    }
}

class LevelStartTest : public ::testing::Test {
protected:
    // Asked anew on each call, since the tests load the game scene in their own bodies, after the
    // fixture is built.
    GameController& Ctl() { return fixture.Controller(); }
    GameFixture fixture;
};

TEST_F(LevelStartTest, APileThatFitsKeepsScaleOneAndACentredOneStaysAtTheOrigin) {
    LevelAsset level = FlatLevel(9);
    // The rect's centre is -300 + 600/2 = 0 and -120 + 240/2 = 0, so centring the pile must not
    // move it.
    level.rect = {-300, -120, 600, 240};
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, fixture.folder.WriteLevel("c.json", level)));
    // The returned factor is relative to the normal card size: 1 means the cards are drawn at
    // kShownScale, not at a local scale of 1.
    EXPECT_FLOAT_EQ(Ctl().AdjustMap(), 1.0f);
    // The board keeps its own scale: cards as large as the tray's.
    EXPECT_EQ(Ctl().cards->Object().rect.localScale,
              (engine::Vec2{Card::kShownScale, Card::kShownScale}));
    EXPECT_EQ(Ctl().cardsRectTransform->LocalPosition(), (engine::Vec2{0, 0}));
}

TEST_F(LevelStartTest, ATallPileIsScaledToTheBoardAreaAndCentredOnIt) {
    ASSERT_TRUE(fixture.OpenFlat(84));  // twelve rows
    const LevelRect r = Ctl().level.rect;
    const engine::Vec2 area = Ctl().showMap->Size();
    // The rect is one card short of the drawn height, so a card's height is added before dividing.
    // The result is the absolute local scale of the board, with kShownScale already in it.
    const float s = (area.y) / (r.height + Card::kHeight);
    ASSERT_LT(s, 1.0f);
    EXPECT_FLOAT_EQ(Ctl().cards->Object().rect.localScale.x, s);
    const engine::Vec2 at = Ctl().cardsRectTransform->LocalPosition();
    // A point p of the pile lands at p * s + at, so the offset has to be the negated centre times
    // the scale. With an unscaled offset a shrunk pile would end up off centre.
    EXPECT_FLOAT_EQ(at.x, -r.Center().x * s);
    EXPECT_FLOAT_EQ(at.y, -r.Center().y * s);
    // The pile's centre lands on the board area's centre.
    const engine::Vec2 centre = Ctl().cards->Object().LocalToWorld().Apply(ToVec2(r.Center()));
    const engine::Vec2 areaCentre = Ctl().showMap->LocalToWorld().Apply({0, 0});
    EXPECT_LT((centre - areaCentre).Length(), 0.5f);
}

TEST_F(LevelStartTest, EveryShippedPileFitsTheBoardAreaAtEveryScreenWidth) {
    // One small level is opened just to get a live controller and canvas; the shipped levels are
    // then put into it one by one without a launch for each.
    ASSERT_TRUE(fixture.OpenFlat(9));
    // Read once, before the screen size changes: the checks below are in canvas units, and each
    // screen tried has the same 9:16 shape, from 360 x 640 to 2160 x 3840.
    const engine::Vec2 area = Ctl().showMap->Size();
    const float cardWidth = Card::kWidth * Card::kShownScale;
    EXPECT_GE(cardWidth, 120.0f) << "cards at full size";
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TILETRAY_ASSET_DIR) / "levels";
    int levels = 0, fullSize = 0;
    float smallest = cardWidth;
    for (const char* mode : {"tutorial", "adventure", "rank"}) {
        const auto manifest = levels::ReadManifest((root / mode / "manifest.json").string());
        ASSERT_TRUE(manifest) << mode;
        for (const levels::ManifestEntry& e : manifest->levels) {
            LevelLoadResult r = LoadLevelFile((root / mode / e.file).string());
            ASSERT_TRUE(r.level) << mode << "/" << e.file;
            // AdjustMap works from the controller's current level, so replacing it is enough to
            // measure the next pile.
            Ctl().level = *r.level;
            ++levels;
            for (float screen : {360.0f, 540.0f, 1080.0f, 2160.0f}) {
                fixture.game.Runtime().SetScreenSize({screen, screen * 16 / 9});
                const float drawn = Ctl().AdjustMap() * Card::kShownScale;
                const LevelRect& rect = Ctl().level.rect;
                // A tall pile narrower than the screen may use the side margins.
                EXPECT_LE((rect.width + Card::kWidth) * drawn, engine::Canvas::kReferenceWidth)
                    << mode << "/" << e.file << " at " << screen;
                // A pile limited by its height fills the area exactly, so half a unit is left for
                // float rounding.
                EXPECT_LE((rect.height + Card::kHeight) * drawn, area.y + 0.5f)
                    << mode << "/" << e.file << " at " << screen;
                smallest = std::min(smallest, Card::kWidth * drawn);
                // Counted at one width only, so a level adds at most 1 however many screens are
                // tried. The exact comparison holds when AdjustMap returns exactly 1.
                fullSize += screen == 1080.0f && drawn == Card::kShownScale;
            }
        }
    }
    // Keeps the loops from passing on manifests that list few levels or none.
    EXPECT_GT(levels, 30);
    std::cout << levels << " shipped levels, " << fullSize << " at full card size " << cardWidth
              << "; the smallest card is " << smallest << " of 1080 units\n";
}

TEST_F(LevelStartTest, KindsPerModeAndLevel) {
    ASSERT_TRUE(fixture.OpenFlat(9));
    GameModel& model = Ctl().model;
    // A level past the end of the list takes its last entry: level 120 gets the 9 at index 99,
    // while level 3 gets its own 4. Tutorial level 1 reads index 1, which is 5. A ranked level has
    // 15 kinds whatever these lists say.
    model.amountImageNormal.assign(100, 4);
    model.amountImageNormal[99] = 9;
    model.amountImageTutorial = {3, 5};
    struct Case {
        GameMode mode;
        int level;
        int kinds;
    };
    for (const Case& c : {Case{GameMode::Adventure, 120, 9}, Case{GameMode::Adventure, 3, 4},
                          Case{GameMode::Tutorial, 1, 5}, Case{GameMode::Rank, 7, 15}}) {
        model.Mode = c.mode;
        Ctl().currentLevel = c.level;
        EXPECT_EQ(Ctl().ChangeListCard(), c.kinds) << int(c.mode) << " " << c.level;
        // The list is rebuilt, not added to: it goes from 9 entries to 4 in the second case. Its
        // types count up from 0, so the last one is the number of kinds less one.
        Ctl().LoadListCard();
        ASSERT_EQ(Ctl().listTypeCardInLevel.size(), size_t(c.kinds));
        EXPECT_EQ(Ctl().listTypeCardInLevel.back().typeCard, Type(c.kinds - 1));
    }
}

TEST_F(LevelStartTest, ARankedRunGoesOnWithTheStoredScoreAndAnEighthSlotWhenOwned) {
    // The entry scene comes first because it brings up the PlayerService, which must hold the
    // score and the boosters before the game scene starts.
    ASSERT_TRUE(fixture.game.Boot("Scenes/Entry", 1));
    PlayerService* player = fixture.game.Get<PlayerService>();
    player->SetGameMode(int(GameMode::Rank));
    player->SetCurrentLevel(0);
    player->SaveDataRankMode(42, {1, 0, 2, 1});
    fixture.SetKinds(3);
    fixture.game.Runtime().GetSystem<GameAssets>().levelFile =
        fixture.folder.WriteLevel("r.json", FlatLevel(15));
    fixture.game.Runtime().LoadScene("Game");
    fixture.game.driver.Frames(2);
    EXPECT_EQ(Ctl().Rules()->Score(), 42);
    EXPECT_EQ(Ctl().Rules()->GetTray().Capacity(), 8);
    EXPECT_EQ(fixture.Hud().txtScore->text, "42");
    EXPECT_FALSE(fixture.Hud().starArea->ActiveSelf());
    // The 3 kinds set above do not reach a ranked level.
    EXPECT_EQ(Ctl().listTypeCardInLevel.size(), 15u);
}

TEST_F(LevelStartTest, ARankedLevelStartsFromTheSetupTheServerChecksItsRunAgainst) {
    ASSERT_TRUE(fixture.game.Boot("Scenes/Entry", 1));
    PlayerService* player = fixture.game.Get<PlayerService>();
    player->SetGameMode(int(GameMode::Rank));
    // The single level stands for every level of the pack, so it is level 0 here.
    player->SetCurrentLevel(0);
    player->SaveDataRankMode(96, {2, 0, 1, 0, 1});
    fixture.game.Runtime().GetSystem<GameAssets>().levelFile =
        fixture.folder.WriteLevel("r.json", FlatLevel(45));
    fixture.game.Runtime().LoadScene("Game");
    fixture.game.driver.Frames(2);
    // Rules() is null when there is nothing to play, so this stops before the next line
    // dereferences it.
    ASSERT_TRUE(Ctl().Rules());
    // The whole setup is compared, so a change in how the level, the stored score or any of the
    // five stock numbers enters it on one side fails here.
    EXPECT_EQ(Ctl().Rules()->GetSetup(), rules::RankSetup(0, {96, {2, 0, 1, 0, 1}}));
}

TEST_F(LevelStartTest, TheLaunchParametersAreTakenIntoTheStoreAndShownInTheHud) {
    fixture.SetKinds(3);
    ASSERT_TRUE(
        fixture.Open(GameMode::Adventure, fixture.folder.WriteLevel("a.json", FlatLevel(9)), 0));
    EXPECT_EQ(fixture.player->GetGameMode(), int(GameMode::Adventure));
    EXPECT_EQ(fixture.player->GetCurrentLevel(), 0);
    // The object carrying the parameters is gone once they are in the store.
    EXPECT_EQ(fixture.game.Runtime().FindWithTag("Params"), nullptr);
    // Levels are stored from 0 and shown from 1.
    EXPECT_EQ(fixture.Hud().txtCurrentLevel->text, "1");
    EXPECT_TRUE(fixture.Hud().areaLevel->ActiveSelf());
    EXPECT_TRUE(fixture.Hud().combo[0]->ActiveSelf());
    EXPECT_FALSE(fixture.Hud().combo[1]->ActiveSelf());
    EXPECT_EQ(fixture.Hud().textQuantityBooster[0]->text, "+");
    EXPECT_GE(Ctl().numberBonusBooster, 0);
    EXPECT_LE(Ctl().numberBonusBooster, 2);
}

TEST_F(LevelStartTest, ALevelThatCannotBeOpenedShowsTheNoticeAndLeadsHome) {
    struct Case {
        const char* label;
        std::string file;
        int level;
        std::string config;
        std::string says;
    };
    TempFolder files;
    const std::string flat = files.WriteLevel("flat.json", FlatLevel(9));
    // Each text in `says` must turn up both in the log and in the popup, so it is the part that
    // names the cause. The flat file is a list of one level, which puts level 3 past its end; 16
    // kinds is one more than the 15 a ranked level uses.
    for (const Case& c : {
             Case{"a broken file", LevelFixture("broken_count.json"), 0, "", "broken_count.json"},
             Case{"a missing file", files.path.string() + "/none.json", 0, "", "none.json"},
             Case{"a level past the list", flat, 3, "", "level 3"},
             Case{"more kinds than there are", flat, 0, R"({"amountImageNormal": [16]})",
                  "16 kinds"},
         }) {
        SCOPED_TRACE(c.label);
        // A game of its own for each case, so that no popup, config or scene is left from the one
        // before.
        GameFixture fresh;
        if (!c.config.empty())
            fresh.folder.Write("game.json", c.config);
        // The logger's count runs on across cases, so only its growth says anything about this
        // one.
        const int errors = engine::Logger::Count(engine::LogLevel::Error);
        // Opening still succeeds: the failure is told inside the game scene instead of keeping it
        // from loading.
        ASSERT_TRUE(fresh.Open(GameMode::Adventure, c.file, c.level));
        EXPECT_GT(engine::Logger::Count(engine::LogLevel::Error), errors);
        EXPECT_NE(engine::Logger::LastMessage().find(c.says), std::string::npos)
            << engine::Logger::LastMessage();
        NoticePopup* notice = fresh.Controller().view->noticePopups;
        EXPECT_TRUE(notice->Object().ActiveSelf());
        EXPECT_NE(notice->txtMessage->text.find(c.says), std::string::npos);
        EXPECT_TRUE(fresh.Board().map.empty());
        EXPECT_EQ(fresh.Controller().Rules(), nullptr) << "nothing to play";
        // With no level behind the notice its button leaves for the home scene; in the offline
        // test below the same button only closes it.
        ASSERT_TRUE(fresh.game.driver.Press("Game/View/Notice/Frame/Home"));
        fresh.game.driver.Frames(1);
        EXPECT_EQ(fresh.game.Runtime().CurrentSceneName(), "Scenes/Home");
    }
}

TEST_F(LevelStartTest, AnAdventureWithoutConnectionTellsSoAndStillPlays) {
    // Set before opening, as the notice is already up when the level has started.
    fixture.game.fake.device.networkReachable = false;
    fixture.SetKinds(3);
    ASSERT_TRUE(fixture.OpenFlat(9));
    NoticePopup* notice = Ctl().view->noticePopups;
    EXPECT_TRUE(notice->Object().ActiveSelf());
    EXPECT_FALSE(Ctl().isLoadRewardSuccess);
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), 9);
    ASSERT_TRUE(fixture.game.driver.Press("Game/View/Notice/Frame/Home"));
    fixture.game.driver.Frames(1);
    EXPECT_FALSE(notice->Object().ActiveSelf());
    EXPECT_EQ(fixture.game.Runtime().CurrentSceneName(), "Game");
    // A tap gets through only if the closed notice no longer blocks the board.
    EXPECT_TRUE(fixture.TapKind(Type::Apple));
}

using OfflineReloadTest = LevelEndTest;

TEST_F(OfflineReloadTest, OnlyAnAdventureLevelTellsOfNoConnectionOnAReloadToo) {
    WritePacks(2, 3);
    for (GameMode mode : {GameMode::Tutorial, GameMode::Adventure, GameMode::Rank}) {
        SCOPED_TRACE(int(mode));
        Fresh();
        F().game.fake.device.networkReachable = false;
        ASSERT_TRUE(OpenPack(mode, 0));
        // The checks come before the load at the end of the body, so the first pass sees the
        // launch and the second sees the reload.
        for (const char* load : {"launch", "reload"}) {
            SCOPED_TRACE(load);
            EXPECT_EQ(Shown(View().noticePopups), mode == GameMode::Adventure);
            EXPECT_EQ(Ctl().model.Mode, mode);
            if (mode == GameMode::Tutorial) {
                EXPECT_TRUE(Shown(View().descibeBoosterPopups)) << "the lesson shows uncovered";
            }
            F().game.Runtime().LoadScene("Game");
            Advance(0.1);
        }
    }
}

TEST_F(LevelStartTest, WithoutTheServicesTheEntrySceneOpensInstead) {
    // Starts right in the game scene, past the entry scene that creates the services. The start
    // must turn back to the entry scene, which leaves no "Game" object and has the services up.
    ASSERT_TRUE(fixture.game.driver.Boot("Game"));
    fixture.game.driver.Frames(2);
    EXPECT_EQ(fixture.game.Runtime().Find("Game"), nullptr);
    EXPECT_NE(fixture.game.Services(), nullptr);
}

}  // namespace
}  // namespace game

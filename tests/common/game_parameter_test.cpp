/*
 * Follows launch parameters from the code that starts a game to the scene that takes them. A
 * writer leaves a tagged object holding a mode and a level, which survives the next scene change;
 * the game scene's TakeInto then moves both into the player service, removes the object and
 * returns what it took, or nothing if there was none. At most one such object exists at a time and
 * the first writer wins, so each test must use up or destroy it before writing again.
 */
#include <gtest/gtest.h>

#include "app/game_boot.h"
#include "common/constants.h"
#include "common/game_parameter.h"
#include "player/player_service.h"

namespace game {
namespace {

// Stands in for the game scene: takes the launch parameters at its creation.
class GameParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Runtime().RegisterScene("Game", [this](engine::Runtime& rt) {
            rt.CreateObject("Board");
            launched = GameParameter::TakeInto(rt, *game.Get<game::PlayerService>());
            // Looked up right after the take, still inside scene creation, so false means the
            // object is already hidden from tag lookup and not merely due to go later in the
            // frame.
            paramsAtCreation = rt.FindWithTag(Constants::ParamsTag) != nullptr;
        });
        ASSERT_TRUE(game.Boot());
        player = game.Get<game::PlayerService>();
    }
    // Null when no parameters are waiting. Tests call it afresh each time, since the object may be
    // gone after a frame or a scene change.
    GameParameter* Params() {
        engine::GameObject* object = game.Runtime().FindWithTag(Constants::ParamsTag);
        return object ? object->GetComponent<GameParameter>() : nullptr;
    }

    GameBoot game;
    game::PlayerService* player = nullptr;
    std::optional<GameParameter::Launch> launched;
    // Starts true so that a scene which never ran cannot pass for one that had removed the
    // parameters.
    bool paramsAtCreation = true;
};

TEST_F(GameParameterTest, EachWriterLeavesItsModeAndLevel) {
    // The tutorial case carries this stored level on, the adventure case brings its own 12, and
    // the ranked case gives 0 whatever is stored.
    player->SetCurrentLevel(3);
    struct Case {
        const char* label;
        std::function<void()> write;
        GameMode mode;
        int level;
    };
    engine::Runtime& rt = game.Runtime();
    for (const Case& c :
         {Case{"tutorial", [&] { GameParameter::PassModeTutorial(rt, *player); },
               GameMode::Tutorial, 3},
          Case{"adventure", [&] { GameParameter::PassModeNormal(rt, 12); }, GameMode::Adventure,
               12},
          Case{"ranked", [&] { GameParameter::PassModeRanked(rt); }, GameMode::Rank, 0}}) {
        SCOPED_TRACE(c.label);
        c.write();
        ASSERT_NE(Params(), nullptr);
        EXPECT_EQ(Params()->Object().Name(), "GameParameter");
        EXPECT_EQ(Params()->OnGameMode, c.mode);
        EXPECT_EQ(Params()->LoadLevel, c.level);
        // Without this and the frame after it, the first case's object would still be there and
        // the next writer would change nothing.
        Params()->Object().Destroy();
        game.driver.Frames(1);
    }
}

TEST_F(GameParameterTest, ASecondWriterChangesNothingAndTheGameTakesTheFirst) {
    GameParameter::PassModeNormal(game.Runtime(), 5);
    GameParameter::PassModeRanked(game.Runtime());
    EXPECT_EQ(game.Runtime().FindAllWithTag(Constants::ParamsTag).size(), 1u);
    game.Runtime().LoadScene("Game");
    game.driver.Frames(1);
    ASSERT_TRUE(launched.has_value());
    // Adventure at level 5 are the first writer's values; had the second won, this would be Rank
    // at level 0.
    EXPECT_EQ(launched->mode, GameMode::Adventure);
    EXPECT_EQ(player->GetGameMode(), int(GameMode::Adventure));
    EXPECT_EQ(player->GetCurrentLevel(), 5);
}

TEST_F(GameParameterTest, LivesUntilTheGameSceneTakesItAndARankRunStartsFresh) {
    // Score, boosters and level are set to nonzero values so that the reset by the ranked launch
    // shows.
    player->SaveDataRankMode(140, {1, 2, 3, 4});
    player->SetCurrentLevel(6);
    GameParameter::PassModeRanked(game.Runtime());
    game.Runtime().LoadScene("Game");  // same frame as the press, as a button handler does
    game.driver.Frames(1);
    EXPECT_FALSE(paramsAtCreation);
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(player->GetGameMode(), int(GameMode::Rank));
    EXPECT_EQ(player->GetCurrentLevel(), 0);
    EXPECT_EQ(player->GetScoreRankMode(), 0);
    EXPECT_EQ(player->GetDataRankMode(), (game::BoosterStock{0, 0, 0, 0}));
    EXPECT_EQ(Params(), nullptr);

    // A reload finds no parameters and keeps the stored mode and level.
    player->SetCurrentLevel(1);
    game.Runtime().LoadScene("Game");
    game.driver.Frames(1);
    // Level 1 stays because with nothing to take, TakeInto leaves the player service as it was.
    EXPECT_FALSE(launched.has_value());
    EXPECT_EQ(player->GetCurrentLevel(), 1);
}

TEST_F(GameParameterTest, ParametersNobodyTakesGoWithTheSceneChangeAfterTheNext) {
    GameParameter::PassModeNormal(game.Runtime(), 2);
    game.Runtime().LoadScene("Scenes/Home");
    game.driver.Frames(1);
    ASSERT_NE(Params(), nullptr);  // survived one change
    // The second change is the limit: parameters left over any longer would block the next launch,
    // as a waiting object makes later writers do nothing.
    game.Runtime().LoadScene("Scenes/Home");
    game.driver.Frames(1);
    EXPECT_EQ(Params(), nullptr);
    GameParameter::PassModeNormal(game.Runtime(), 4);  // a new launch is possible again
    ASSERT_NE(Params(), nullptr);
    EXPECT_EQ(Params()->LoadLevel, 4);
}

}  // namespace
}  // namespace game

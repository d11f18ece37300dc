#include <gtest/gtest.h>

#include <map>

#include "common/asset_path.h"
#include "engine/fake_wait_backend.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_scene_builder.h"

namespace game {
namespace {

// A lost tutorial level reloads its scene after a wait, with nothing moving and no input: the
// frame loop must still give the new scene its first frame instead of sleeping on the old
// picture until the mouse moves.
TEST(IdleWake, ALostTutorialLevelComesBackOnScreenWithoutInput) {
    GameFixture f;
    GameAssets& assets = f.game.Runtime().GetSystem<GameAssets>();
    assets.configPath = AssetPath("config/game.json");
    assets.levelRoot = AssetPath("levels");
    ASSERT_TRUE(f.game.Boot("Scenes/Entry", 1));
    f.game.Get<PlayerService>()->SetCoached();
    LaunchGame(f.game.Runtime(), GameMode::Tutorial, 0, "");
    f.game.driver.Frames(2);
    f.Advance(0.5);
    ASSERT_TRUE(f.game.driver.Press("Game/View/Describe/Frame/ButtonOk"));
    // The lesson done, nothing on the screen animates by itself any more.
    GameScene& hud = f.Hud();
    ASSERT_TRUE(f.game.driver.Press(hud.buttonBooster[size_t(Booster::remove)]->Object().Path()));
    f.Advance(1.0);

    // Fill the tray without a triple: at most two cards of a kind.
    GameController* lost = &f.Controller();
    std::map<Type, int> inTray;
    while (lost->Rules()->GetEnd() != rules::End::Lost) {
        Card* next = nullptr;
        for (Card* card : f.FreeCards()) {
            if (inTray[card->Type] < 2) {
                next = card;
                break;
            }
        }
        ASSERT_NE(next, nullptr) << "no card left that avoids a triple";
        inTray[next->Type] += 1;
        ASSERT_TRUE(f.Tap(next));
        f.Advance(0.3);
    }

    engine::Runtime& rt = f.game.Runtime();
    engine::FakeWaitBackend backend;
    bool reloaded = false;
    backend.onFrame = [&] {
        engine::GameObject* game = rt.Find("Game");
        auto* controller = game ? game->GetComponent<GameController>() : nullptr;
        reloaded = reloaded || (controller && controller->Rules() && !controller->Rules()->Over() &&
                                controller->Started());
        // The reloaded level's own focus pulses for ever; its first frames are enough.
        backend.stop = reloaded;
    };
    engine::RunFrameLoop(rt, backend);

    EXPECT_TRUE(reloaded) << (backend.FellAsleep() ? "the loop slept before the new level started"
                                                   : "no reload");
    EXPECT_FALSE(backend.FellAsleep());
}

}  // namespace
}  // namespace game

#include <gtest/gtest.h>

#include "engine/ui/ui_input.h"
#include "gameplay/game_fixture.h"
#include "home/home_fixture.h"
#include "platform/platform.h"

namespace game {
namespace {

void Escape(GameBoot& game) {
    game.Runtime().GetSystem<engine::UiInput>().KeyDown(engine::Key::Escape, false);
    game.driver.Frames(2);
}

using BackKeyHomeTest = HomeTest;

TEST_F(BackKeyHomeTest, EscapeClosesThePopupOnTopAndLeavesAChoiceOpen) {
    StoreDate(Ticks(2024, 2, 20));
    Open();
    // The daily gift has no close button: it waits for Claim.
    ASSERT_TRUE(Shown("DailyGift"));
    Escape(game);
    EXPECT_TRUE(Shown("DailyGift"));
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));

    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSetting"));
    ASSERT_TRUE(Shown("Settings"));
    Escape(game);
    EXPECT_FALSE(Shown("Settings"));
    // Nothing open on the home screen: Escape asks before the game closes; Escape there stays.
    Escape(game);
    EXPECT_FALSE(Shown("Settings"));
    ASSERT_TRUE(Shown("QuitGame"));
    Escape(game);
    EXPECT_FALSE(Shown("QuitGame"));
    EXPECT_FALSE(game.Runtime().QuitRequested());
    // A browser page cannot close itself: there Escape on home does nothing.
    game.Runtime().GetSystem<platform::PlatformLink>().platform.canQuit = false;
    Escape(game);
    EXPECT_FALSE(Shown("QuitGame"));
    game.Runtime().GetSystem<platform::PlatformLink>().platform.canQuit = true;
    Escape(game);
    ASSERT_TRUE(game.driver.Press("Home/Popups/QuitGame/Frame/ButtonYes"));
    EXPECT_TRUE(game.Runtime().QuitRequested());
}

TEST(BackKeyGameTest, EscapeOpensTheSettingsAndClosesWhatIsOnTop) {
    GameFixture f;
    ASSERT_TRUE(f.OpenFlat(9));
    auto shown = [&f](const char* path) {
        engine::GameObject* o = f.game.Runtime().Find(path);
        return o && o->ActiveInHierarchy();
    };
    Escape(f.game);
    ASSERT_TRUE(shown("Game/View/Settings"));
    // Quit asks first; Escape there means stay.
    ASSERT_TRUE(f.game.driver.Press("Game/View/Settings/Frame/ButtonQuit"));
    ASSERT_TRUE(shown("Game/View/Quit"));
    Escape(f.game);
    EXPECT_FALSE(shown("Game/View/Quit"));
    EXPECT_NE(f.game.Runtime().Find("Game"), nullptr);
    if (shown("Game/View/Settings"))
        Escape(f.game);
    EXPECT_FALSE(shown("Game/View/Settings"));
}

}  // namespace
}  // namespace game

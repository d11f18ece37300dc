/*
 * Drives a whole game through Escape key events and presses on named buttons, and checks what a
 * pause does to game time. The first test catches one card in flight and a running combo timeline,
 * pauses, lets two seconds pass, compares both with their values at the pause, then closes it and
 * expects them to move on. The second leaves through a confirmation popup and checks the runtime's
 * time scale instead. Every case builds its own GameFixture, so no pause carries over into the
 * next.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui_input.h"
#include "gameplay/card.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"

namespace game {
namespace {

// The pause stops the game's time: a card on its way to the tray and the combo timeline wait
// where they are, however the pause opens, and go on however it closes.
TEST(PauseTest, ThePauseStopsCardsAndTimelineUntilItCloses) {
    enum class Open { Escape, Gear };
    enum class Close { Resume, CloseButton, Escape };
    const std::pair<Open, Close> cases[] = {{Open::Escape, Close::Resume},
                                            {Open::Gear, Close::CloseButton},
                                            {Open::Gear, Close::Escape}};
    for (const auto& [open, close] : cases) {
        // The tens digit is the way in and the units digit the way out: Gear closed by Escape
        // traces as 12.
        SCOPED_TRACE(int(open) * 10 + int(close));
        GameFixture f;
        ASSERT_TRUE(f.OpenFlat(9));
        auto escape = [&f] {
            f.game.Runtime().GetSystem<engine::UiInput>().KeyDown(engine::Key::Escape, false);
        };
        // A first triple starts the combo timeline.
        const Type first = f.KindsOnBoard().front();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(f.TapKind(first));
        f.Advance(1.0);
        engine::Image* timeline = f.Hud().fillTimeline;
        ASSERT_GT(timeline->fillAmount, 0.0f);

        Card* flying = f.FreeCard(f.KindsOnBoard().front());
        ASSERT_TRUE(f.Tap(flying));
        // Two frames start the flight but leave the card short of its slot. With a longer wait it
        // would already be at rest, and standing still during the pause would prove nothing.
        f.game.driver.Frames(2);
        if (open == Open::Escape)
            escape();
        else
            ASSERT_TRUE(f.game.driver.Press("Game/View/Hud/TopBar/Settings"));
        f.game.driver.Frames(1);
        ASSERT_TRUE(f.Controller().view->Paused());
        const engine::Vec2 at = flying->Object().WorldPosition();
        const float fill = timeline->fillAmount;
        f.Advance(2.0);
        EXPECT_EQ(flying->Object().WorldPosition().x, at.x) << "the card waits in the air";
        EXPECT_EQ(flying->Object().WorldPosition().y, at.y);
        EXPECT_FLOAT_EQ(timeline->fillAmount, fill);
        EXPECT_FALSE(f.TrayAtRest());

        switch (close) {
            case Close::Resume:
                ASSERT_TRUE(f.game.driver.Press("Game/View/Settings/Frame/ButtonResume"));
                break;
            case Close::CloseButton:
                ASSERT_TRUE(f.game.driver.Press("Game/View/Settings/Frame/ButtonClose"));
                break;
            case Close::Escape:
                escape();
                break;
        }
        // One second must cover the popup's closing and the rest of the flight, yet leave the
        // timeline visibly lower than at the pause.
        f.Advance(1.0);
        EXPECT_FALSE(f.Controller().view->Paused());
        EXPECT_FALSE(f.Controller().view->AnyPopupOpen());
        EXPECT_TRUE(f.TrayAtRest());
        EXPECT_LT(timeline->fillAmount, fill) << "the timeline drains again";
    }
}

// Leaving from the pause, by Home or by Restart, leaves the game's clock running.
TEST(PauseTest, LeavingFromThePauseLeavesTimeRunning) {
    for (const char* way : {"Quit", "Restart"}) {
        SCOPED_TRACE(way);
        GameFixture f;
        ASSERT_TRUE(f.OpenFlat(9));
        ASSERT_TRUE(f.game.driver.Press("Game/View/Hud/TopBar/Settings"));
        // The way's name serves twice: "Quit" presses ButtonQuit here and then ButtonYes inside
        // the popup object named Quit.
        ASSERT_TRUE(f.game.driver.Press(std::string("Game/View/Settings/Frame/Button") +
                                        (std::string(way) == "Quit" ? "Quit" : "Restart")));
        ASSERT_EQ(f.game.Runtime().TimeScale(), 0.0f) << "still paused while it asks";
        ASSERT_TRUE(f.game.driver.Press(std::string("Game/View/") + way + "/Frame/ButtonYes"));
        f.game.driver.Frames(3);
        EXPECT_EQ(f.game.Runtime().TimeScale(), 1.0f);
    }
}

}  // namespace
}  // namespace game

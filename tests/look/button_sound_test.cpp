#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/game_mode.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "gameplay/card.h"
#include "gameplay/game_scene_builder.h"
#include "look/look_states.h"
#include "look/recording_audio.h"

namespace game {
namespace {

// The game on the headless driver, its sounds recorded, with one state of a screen open.
struct PressBoot {
    RecordingAudio audio;  // outlives the runtime, whose channels it holds
    GameBoot game;

    ::testing::AssertionResult Open(const LookState& state, LookView* view) {
        engine::Runtime& rt = game.Runtime();
        rt.GetSystem<engine::Audio>().SetOutput(&audio);
        if (!state.firstRun)
            FillPlayer(game.fake.preferences);
        if (!game.Boot("Scenes/Entry", 3))
            return ::testing::AssertionFailure() << "the game did not boot";
        if (state.which == LookScreen::Which::Game) {
            LaunchGame(rt, GameMode::Adventure, 0, "");
            game.driver.Frames(2);
            if (!rt.Find("Game"))
                return ::testing::AssertionFailure() << "the game scene did not open";
        }
        game.driver.Advance(0.5);
        CloseAll(rt, state.which);
        game.driver.Frames(1);
        *view = state.open(rt);
        if (!view->root || !view->root->ActiveInHierarchy())
            return ::testing::AssertionFailure() << "the state did not open";
        game.driver.Advance(0.5);
        return ::testing::AssertionSuccess();
    }
};

// The buttons a player can press in the view, in tree order. The board's cards all run one
// handler, so only the first pressable card stands for them.
std::vector<engine::Button*> Pressable(engine::GameObject* root) {
    std::vector<engine::Button*> found;
    bool haveCard = false;
    std::function<void(engine::GameObject*)> visit = [&](engine::GameObject* o) {
        if (!o->ActiveInHierarchy())
            return;
        auto* button = o->GetComponent<engine::Button>();
        if (button && button->Enabled() && button->interactable) {
            const bool card = o->GetComponent<Card>() != nullptr;
            if (!card || !haveCard)
                found.push_back(button);
            haveCard = haveCard || card;
        }
        for (size_t i = 0; i < o->ChildCount(); ++i)
            visit(o->Child(i));
    };
    visit(root);
    return found;
}

bool IsPressSound(const std::string& clip) {
    return clip == "button1" || clip == "button2" || clip == "pop";
}

class ButtonSoundTest : public ::testing::TestWithParam<const LookState*> {};

// Every button of every page and popup gives the game's press sound, and a popup's close
// button the closing one. Each press gets a fresh game: presses leave for other scenes and ads.
TEST_P(ButtonSoundTest, EveryButtonPlaysAPressSound) {
    const LookState& state = *GetParam();
    size_t count = 0;
    {
        PressBoot lister;
        LookView view;
        ASSERT_TRUE(lister.Open(state, &view));
        count = Pressable(view.root).size();
    }
    ASSERT_GE(count, 1u) << "no button to press";
    for (size_t i = 0; i < count; ++i) {
        PressBoot boot;
        LookView view;
        ASSERT_TRUE(boot.Open(state, &view));
        const std::vector<engine::Button*> buttons = Pressable(view.root);
        ASSERT_EQ(buttons.size(), count) << "the state opens the same way every time";
        engine::Button* button = buttons[i];
        engine::GameObject& object = button->Object();
        const std::string path = object.Path();
        SCOPED_TRACE(path);
        EXPECT_LT(button->pressScale, 1.0f) << "the button gives under the finger";

        boot.audio.played.clear();
        engine::UiInput& input = boot.game.Runtime().GetSystem<engine::UiInput>();
        const engine::Vec2 centre = object.WorldRect().Center();
        if (input.HitTest(centre) == &object) {
            // A tap at its centre reaches it: press it as a finger does.
            const engine::Vec2 resting = object.rect.localScale;
            input.PointerDown(centre);
            EXPECT_LT(object.rect.localScale.x, resting.x) << "held, the button shrinks";
            input.PointerUp(centre);
        } else {
            // Scrolled out of sight (a later page of the map): pressed as the keyboard would.
            if (boot.game.driver.Find(path) == &object)
                EXPECT_TRUE(boot.game.driver.Press(path));
            else
                EXPECT_TRUE(button->TryPress());
        }
        const auto& played = boot.audio.played;
        EXPECT_TRUE(std::any_of(played.begin(), played.end(), IsPressSound))
            << "pressing it played no press sound";
        const std::string close = "/ButtonClose";
        if (path.size() > close.size() && path.ends_with(close)) {
            EXPECT_NE(std::find(played.begin(), played.end(), "button2"), played.end())
                << "closing plays button2";
        }
    }
}

std::vector<const LookState*> States() {
    std::vector<const LookState*> states;
    for (const LookState& state : LookStates()) {
        // The gift flies to its booster by itself and has no button.
        if (std::string(state.name) != "Gift")
            states.push_back(&state);
    }
    return states;
}

INSTANTIATE_TEST_SUITE_P(Screens, ButtonSoundTest, ::testing::ValuesIn(States()),
                         [](const auto& info) {
                             return SuffixOf(info.param->which) + "_" + info.param->name;
                         });

}  // namespace
}  // namespace game

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "common/game_mode.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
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

// States with nothing to press: pages that only show, and the gift, which flies by itself.
const std::set<std::string> kNoButtons{"Home_RankingPage", "Home_CollectionPage", "Game_Gift"};

std::string CaseName(const LookState& state) {
    return SuffixOf(state.which) + "_" + state.name;
}

// "Card12" and "Level7" are one of a row of like buttons.
std::string Stem(const engine::GameObject& o) {
    std::string name = o.Name();
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return (o.Parent() ? o.Parent()->Path() : "") + "/" + name;
}

// The buttons a player can press in the view, in tree order. Numbered buttons of one row (the
// board's cards, the map's levels) all run one handler, so the first pressable one stands for
// its row.
std::vector<engine::Button*> Pressable(engine::GameObject* root) {
    std::vector<engine::Button*> found;
    std::set<std::string> rows;
    std::function<void(engine::GameObject*)> visit = [&](engine::GameObject* o) {
        if (!o->ActiveInHierarchy())
            return;
        auto* button = o->GetComponent<engine::Button>();
        if (button && button->Enabled() && button->interactable && rows.insert(Stem(*o)).second)
            found.push_back(button);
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
    if (count == 0) {
        EXPECT_TRUE(kNoButtons.contains(CaseName(state))) << "no button to press";
        return;
    }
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
        const bool sounded = std::any_of(played.begin(), played.end(), IsPressSound);
        EXPECT_TRUE(sounded) << "pressing it played no press sound";
        const std::string close = "/ButtonClose";
        if (path.size() > close.size() && path.ends_with(close)) {
            EXPECT_NE(std::find(played.begin(), played.end(), "button2"), played.end())
                << "closing plays button2";
        }
    }
}

std::vector<const LookState*> States() {
    std::vector<const LookState*> states;
    for (const LookState& state : LookStates())
        states.push_back(&state);
    return states;
}

INSTANTIATE_TEST_SUITE_P(Screens, ButtonSoundTest, ::testing::ValuesIn(States()),
                         [](const auto& info) { return CaseName(*info.param); });

}  // namespace
}  // namespace game

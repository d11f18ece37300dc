/*
 * Plays a new player's whole first session, from the home page through the tutorial levels and
 * back, then checks the saved mode, the first adventure level and the recorded analytics. The main
 * loop looks at the scene afresh on every pass and answers with a booster introduction, a coach
 * mark or an ordinary card tap. NextCard and SpreadingCard choose moves by reading the rules'
 * board and tray and mapping ids back to card objects. Taps go through TapObject, so an object
 * that something else covers cannot be tapped. Game time moves only when the driver is told to run
 * frames or advance.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/game_boot.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/tutorial_focus.h"
#include "levels/greedy.h"
#include "player/player_service.h"

namespace game {
namespace {

constexpr const char* kMain = "Home/Screen/Pages/Content/Main/";

// A new player on an empty store, tapping through the input router as a finger would.
class FirstRunTest : public ::testing::Test {
protected:
    engine::Runtime& Rt() { return game.Runtime(); }
    // Returns false without sending any input when the object is missing, inactive, or not what
    // the hit test finds at its own position. A false result can therefore prove that a layer
    // holds the tap back. After a tap one frame runs, so the caller looks at a scene that has had
    // a chance to react.
    bool TapObject(const std::string& path) {
        engine::GameObject* object = Rt().Find(path);
        if (!object || !object->ActiveInHierarchy())
            return false;
        engine::UiInput& input = Rt().GetSystem<engine::UiInput>();
        const engine::Vec2 at = object->WorldPosition();
        if (input.HitTest(at) != object)
            return false;
        input.PointerDown(at);
        input.PointerUp(at);
        game.driver.Frames(1);
        return true;
    }
    // Looked up again on each call, because the "Game" root goes away when the session returns
    // home; null then.
    GameController* Controller() {
        engine::GameObject* root = Rt().Find("Game");
        return root ? root->GetComponent<GameController>() : nullptr;
    }
    // The card the greedy player would take now; empty when there is none to take.
    std::string NextCard(GameController& c) {
        // Both the rules and the chosen card may be null, and either case ends as an empty path.
        const rules::Game* rules = c.Rules();
        const Card* card =
            rules ? c.cards->CardOf(levels::ChooseGreedyCard(rules->GetBoard(), rules->GetTray()))
                  : nullptr;
        return card ? card->Object().Path() : std::string();
    }
    // A free card of the kind the tray holds fewest of, never a third of a kind.
    std::string SpreadingCard(GameController& c) {
        // Indexing the map creates a zero for a kind not seen yet, so kinds absent from the tray
        // compare as 0.
        std::map<Type, int> inTray;
        for (int i = 0; i < c.TraySize(); ++i)
            inTray[c.TrayCard(i)->Type] += 1;
        const Card* best = nullptr;
        const rules::Board& board = c.Rules()->GetBoard();
        for (int id : board.InBoardOrder()) {
            const Card* card = c.cards->CardOf(id);
            // Two of a kind in the tray means this card would complete the triple, so it is passed
            // over. With Apple, Apple and Moon in the tray, a free Apple is skipped, a Moon counts
            // 1 and a Star counts 0, so the Star wins. Ties keep the earlier card in board order.
            if (!board.IsFree(id) || inTray[card->Type] >= 2)
                continue;
            if (!best || inTray[card->Type] < inTray[best->Type])
                best = card;
        }
        // When no free card qualifies the greedy choice stands in, and that one may complete a
        // triple.
        return best ? best->Object().Path() : NextCard(c);
    }
    // The pointers refer to the fake's own events, not to copies, so collect them once play is
    // over.
    std::vector<const platform::FakeAnalytics::Event*> Steps() const {
        std::vector<const platform::FakeAnalytics::Event*> steps;
        for (const auto& event : game.fake.analytics.events) {
            if (event.name == "tutorial_step")
                steps.push_back(&event);
        }
        return steps;
    }
    // A missing parameter gives -1, which matches none of the values the test expects. A parameter
    // holding another type makes std::get throw.
    static int64_t Param(const platform::FakeAnalytics::Event& event, const std::string& name) {
        for (const platform::AnalyticsParam& p : event.params) {
            if (p.name == name)
                return std::get<int64_t>(p.value);
        }
        return -1;
    }

    GameBoot game;
};

TEST_F(FirstRunTest, ANewPlayerTapsThroughTheTutorialAndArrivesHomeInAdventure) {
    ASSERT_TRUE(game.Boot("Scenes/Entry", 3));
    EXPECT_EQ(
        game.driver.Get<engine::Text>(std::string(kMain) + "ButtonPlay/LabelArea/Label")->text,
        "Tutorial");
    EXPECT_FALSE(Rt().Find(std::string(kMain) + "ButtonSelectLevel")->ActiveInHierarchy());
    ASSERT_TRUE(TapObject(std::string(kMain) + "ButtonPlay"));
    game.driver.Frames(2);

    int attempts = 0;
    std::vector<std::string> coachLines;
    // The cap turns a stuck game into failed checks instead of an endless loop. An ordinary pass
    // advances 0.35 seconds, so 4000 passes allow about 1400 seconds of play.
    for (int step = 0; step < 4000 && Rt().Find("Game"); ++step) {
        GameController* c = Controller();
        ASSERT_NE(c, nullptr);
        engine::GameObject* describe = Rt().Find("Game/View/Describe");
        if (describe && describe->ActiveSelf()) {
            // A new tutorial level: read the description, then use the booster it introduces.
            ++attempts;
            game.driver.Advance(0.3);
            ASSERT_TRUE(TapObject("Game/View/Describe/Frame/ButtonOk")) << c->currentLevel;
            game.driver.Advance(0.2);
            GameScene& hud = *c->view->gameScene;
            // The level number doubles as the booster index: level 2 must introduce
            // buttonBooster[2].
            const std::string booster = hud.buttonBooster[size_t(c->currentLevel)]->Object().Path();
            // Without a card to try, the refused tap below would prove nothing.
            ASSERT_FALSE(NextCard(*c).empty());
            EXPECT_FALSE(TapObject(NextCard(*c))) << "the focus layer holds taps on the board";
            ASSERT_TRUE(TapObject(booster)) << c->currentLevel;
            EXPECT_FALSE(hud.focusParent->ActiveSelf());
            game.driver.Advance(0.4);
            continue;
        }
        GameScene& scene = *c->view->gameScene;
        auto* focus = scene.focusParent->GetComponent<TutorialFocus>();
        // The focus layer is also up during the booster step, so the coach object must be active
        // as well before this counts as a coach mark.
        if (scene.focusParent->ActiveSelf() && focus->coach->ActiveSelf()) {
            // A coach mark: the lit card is the only one to tap; a word goes with any tap.
            const std::string said = focus->coachText->text;
            // A line can stay up over several passes, so only a change is recorded. A line that
            // came back after a different one would be listed again and fail the order check.
            if (coachLines.empty() || coachLines.back() != said)
                coachLines.push_back(said);
            if (c->coach == GameController::Coach::TapFree) {
                ASSERT_NE(c->coachCard, nullptr);
                EXPECT_FALSE(TapObject(NextCard(*c)) &&
                             NextCard(*c) != c->coachCard->Object().Path())
                    << "only the lit card takes a tap";
                ASSERT_TRUE(TapObject(c->coachCard->Object().Path()));
            } else {
                ASSERT_TRUE(TapObject("Game/View/FocusParent"));
            }
            game.driver.Advance(0.35);
            continue;
        }
        // With no attempt running, or with a popup open, the pass taps nothing and only lets time
        // run.
        if (c->Rules() && !c->Rules()->Over() && !c->view->AnyPopupOpen()) {
            // Waiting for five in the tray, the newcomer spreads over the kinds as a first
            // player does.
            const std::string card =
                c->coach == GameController::Coach::WaitFive ? SpreadingCard(*c) : NextCard(*c);
            if (!card.empty()) {
                EXPECT_TRUE(TapObject(card));
            }
        }
        game.driver.Advance(0.35);
    }
    game.driver.Frames(3);
    EXPECT_EQ(coachLines, (std::vector<std::string>{"Tap a card with nothing on top",
                                                    "Three of a kind clear", "A full tray loses"}))
        << "the rule comes before the first booster, in order";

    EXPECT_EQ(Rt().CurrentSceneName(), "Scenes/Home");
    PlayerService& player = *game.Get<PlayerService>();
    EXPECT_EQ(player.GetGameMode(), int(GameMode::Adventure));
    // Levels count from 0 in the player's data and from 1 on the button, so 0 here goes with
    // "Level 1" below.
    EXPECT_EQ(player.GetHighestLevel(), 0);
    EXPECT_EQ(
        game.driver.Get<engine::Text>(std::string(kMain) + "ButtonPlay/LabelArea/Label")->text,
        "Level 1");
    EXPECT_TRUE(Rt().Find(std::string(kMain) + "ButtonSelectLevel")->ActiveInHierarchy());
    EXPECT_TRUE(Rt().Find(std::string(kMain) + "ButtonRanked")->ActiveInHierarchy());

    // The play button now opens the first adventure level.
    ASSERT_TRUE(TapObject(std::string(kMain) + "ButtonPlay"));
    game.driver.Frames(2);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Controller()->model.Mode, GameMode::Adventure);
    EXPECT_EQ(Controller()->currentLevel, 0);

    // One step per cleared level, in order, each having used the booster it introduced.
    const auto steps = Steps();
    // Must stop the test on a wrong count, since the loop below indexes four entries.
    ASSERT_EQ(steps.size(), 4u) << attempts << " attempts";
    for (int64_t level = 0; level < 4; ++level) {
        EXPECT_EQ(Param(*steps[size_t(level)], "step"), level);
        // The parameter name carries the level: the event for level 2 must have type_2 equal to 1.
        EXPECT_EQ(Param(*steps[size_t(level)], "type_" + std::to_string(level)), 1) << level;
    }
}

}  // namespace
}  // namespace game

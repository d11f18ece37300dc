#include "monkey/monkey.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/runtime.h"
#include "engine/ui/text.h"
#include "gameplay/cards.h"
#include "gameplay/cleared.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"
#include "platform/platform.h"

namespace tools {
namespace {

game::GameController* Controller(engine::Runtime& rt) {
    engine::GameObject* root = rt.Find("Game");
    auto* c = root ? root->GetComponent<game::GameController>() : nullptr;
    return c && c->levelLoaded ? c : nullptr;
}

// A run of a player past the tutorial, so adventure and ranked levels come soon. The fake ads
// only: these tests are about the checks, and the short run in CTest plays the real ones.
MonkeyReport RunMonkey(uint64_t seed, long steps,
                       std::function<void(engine::Runtime&)> plant = {}) {
    MonkeyOptions options;
    options.seed = seed;
    options.steps = steps;
    options.keepGoing = true;
    options.fakeAdsOnly = true;
    Monkey monkey(options);
    monkey.Store().SetInt("gm", 1);
    monkey.afterStep = std::move(plant);
    return monkey.Run();
}

// How often a break that says `text` was met.
long Count(const MonkeyReport& report, const std::string& text) {
    for (const MonkeyBreak& b : report.breaks) {
        if (b.what.find(text) != std::string::npos)
            return b.count;
    }
    return 0;
}

TEST(Monkey, ASeedPlaysTheSameRunEveryTime) {
    const MonkeyReport first = RunMonkey(7, 400);
    const MonkeyReport again = RunMonkey(7, 400);
    const MonkeyReport other = RunMonkey(8, 400);
    EXPECT_EQ(first.digest, again.digest);
    EXPECT_EQ(first.levels, again.levels);
    EXPECT_EQ(first.screens, again.screens);
    EXPECT_NE(first.digest, other.digest);
    EXPECT_GT(first.levels[1] + first.levels[2], 0);
}

// Each fault planted into a running game is reported by the check that watches for it, more often
// than the same run without the plant meets it (the game may have such a fault of its own).
TEST(Monkey, FaultsPlantedInTheGameAreCaught) {
    const MonkeyReport plain = RunMonkey(8, 800);
    // The run must end levels, or the checks of a level's end have nothing to look at.
    ASSERT_GT(plain.wins[1] + plain.losses[1] + plain.losses[2], 1);
    struct Plant {
        const char* name;
        std::function<void(engine::Runtime&)> plant;
        const char* report;
    };
    const Plant plants[] = {
        {"a board card shown in the tray",
         [](engine::Runtime& rt) {
             game::GameController* c = Controller(rt);
             if (c && c->Rules() && !c->Rules()->GetBoard().Empty())
                 c->cards->CardOf(c->Rules()->GetBoard().FreeCards().front())
                     ->Object()
                     .SetParent(c->firstSlot, true);
         },
         "is on the board but shows in the tray"},
        {"a covered card that takes taps",
         [](engine::Runtime& rt) {
             game::GameController* c = Controller(rt);
             if (!c || !c->Rules())
                 return;
             const rules::Board& board = c->Rules()->GetBoard();
             for (int id : board.InBoardOrder()) {
                 if (!board.IsFree(id)) {
                     c->cards->CardOf(id)->SetInteractable(true);
                     return;
                 }
             }
         },
         "is covered but takes taps"},
        {"a score shown that the rules did not count",
         [](engine::Runtime& rt) {
             game::GameController* c = Controller(rt);
             if (c && c->Rules() && c->view && c->view->gameScene)
                 c->view->gameScene->txtScore->SetText("12345");
         },
         "the screen shows score 12345"},
        {"a negative stock in the store",
         [](engine::Runtime& rt) {
             rt.GetSystem<platform::PlatformLink>().platform.preferences->SetInt("bud", -1);
         },
         "the stored adventure stock of booster 1 is -1"},
        {"four stars in the store",
         [](engine::Runtime& rt) {
             rt.GetSystem<platform::PlatformLink>().platform.preferences->SetString(
                 "str", std::string(1, char(0x40)));
         },
         "the store holds 4 stars for level 0"},
        {"a lost level that vibrates twice",
         [planted = std::make_shared<const game::GameController*>()](engine::Runtime& rt) {
             game::GameController* c = Controller(rt);
             if (c && c->Rules() && c->Rules()->GetEnd() == rules::End::Lost && *planted != c) {
                 *planted = c;
                 rt.GetSystem<platform::PlatformLink>().platform.haptics->Vibrate(50);
             }
         },
         "one attempt lost 2 times"},
        {"every end popup hidden",
         [](engine::Runtime& rt) {
             game::GameController* c = Controller(rt);
             if (!c || !c->view)
                 return;
             for (engine::Component* popup :
                  {static_cast<engine::Component*>(c->view->clearedPopups),
                   static_cast<engine::Component*>(c->view->revivePopup),
                   static_cast<engine::Component*>(c->view->usernamePopups)})
                 popup->Object().SetActive(false);
         },
         "no result, revive or name popup shows: the board is dead"},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        const MonkeyReport report = RunMonkey(8, 800, p.plant);
        EXPECT_GT(Count(report, p.report), Count(plain, p.report));
    }
}

}  // namespace
}  // namespace tools

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_view.h"

namespace game {
namespace {

struct Placed {
    int id;
    Type kind;
    std::vector<int> liesOn;
};

// A level of these cards (a card lies only on lower ids), in a grid inside its rect.
LevelAsset MakeLevel(const std::vector<Placed>& cards) {
    LevelAsset level;
    for (const Placed& c : cards) {
        auto node = std::make_shared<Node>();
        node->Id = c.id;
        node->Position = {float(c.id % 5) * 100.0f, -float(c.id / 5) * 120.0f};
        level.Nodes.push_back(node);
    }
    for (const Placed& c : cards) {
        for (int under : c.liesOn) {
            level.Nodes[size_t(c.id)]->Childrens.push_back(level.Nodes[size_t(under)]);
            level.Nodes[size_t(under)]->ParentCount += 1;
        }
    }
    for (const NodeRef& node : level.Nodes) {
        if (node->ParentCount == 0)
            level.Root.Childrens.push_back(node);
    }
    level.rect = {0.0f, -240.0f, 400.0f, 240.0f};
    return level;
}

class HintBoosterTest : public ::testing::Test {
protected:
    std::unique_ptr<GameFixture> holder = std::make_unique<GameFixture>();
    GameFixture& F() { return *holder; }
    // A new game for the next case of a table.
    void Fresh() { holder = std::make_unique<GameFixture>(); }
    GameController& Ctl() { return F().Controller(); }
    Card* At(int id) { return F().Board().map[size_t(id)]; }
    bool Press(const char* button) {
        return F().game.driver.Press(std::string("Game/View/Hud/Boosters/") + button);
    }
    // The lit card, after checking that it alone is lit and that its light shows.
    Card* Lit() {
        Card* lit = F().Board().hinted;
        for (Card* card : F().Board().map)
            EXPECT_EQ(card->Hinted(), card == lit);
        if (lit) {
            EXPECT_TRUE(lit->glow->Object().ActiveSelf());
        }
        return lit;
    }
    // A flat adventure level of `kinds` kinds with this adventure stock.
    void OpenFlat(int kinds, BoosterStock stock) {
        F().SetKinds(kinds);
        ASSERT_TRUE(F().game.Boot("Scenes/Entry", 1));
        F().game.Get<PlayerService>()->SaveQuantityBoosterAdventure(stock);
        ASSERT_TRUE(F().OpenFlat(kinds * 3));
        F().Advance(0.5);
    }
};

TEST_F(HintBoosterTest, ItLightsTheTapThatKeepsTheLevelWinnableWhereThePairWouldLose) {
    enum { E3, E2, D3, D2, B2, A2, C3, C2, C1, B1, A1, TA, TB, TD, TE };
    const Type A = Type::Apple, B = Type::Dango, C = Type::Carrot, D = Type::Moon, E = Type::Star;
    // Under the C chain lie the second A, the second B and then the D's and E's, so the tray's
    // four kinds can only wait while the three C's clear. The free A would make a pair, and then
    // the tray of seven fills.
    const std::vector<Placed> cards = {{E3, E, {}},   {E2, E, {E3}}, {D3, D, {E2}}, {D2, D, {D3}},
                                       {B2, B, {D2}}, {A2, A, {B2}}, {C3, C, {A2}}, {C2, C, {C3}},
                                       {C1, C, {C2}}, {B1, B, {}},   {A1, A, {B1}}, {TA, A, {}},
                                       {TB, B, {}},   {TD, D, {}},   {TE, E, {}}};
    F().SetKinds(5);
    ASSERT_TRUE(
        F().Open(GameMode::Adventure, F().folder.WriteLevel("hint.json", MakeLevel(cards))));
    // The deal the cards above were written for.
    std::vector<int> deal(cards.size());
    for (const Placed& c : cards)
        deal[size_t(c.id)] = int(c.kind);
    Ctl().Redeal(deal);
    for (const Placed& c : cards)
        ASSERT_EQ(At(c.id)->Type, c.kind);
    F().Advance(0.5);
    for (int id : {TA, TB, TD, TE})
        ASSERT_TRUE(F().Tap(At(id)));
    F().Advance(0.5);
    ASSERT_EQ(F().TraySize(), 4u);
    ASSERT_EQ(F().Rules().GetStock()[size_t(Booster::hint)], 1) << "a new player's one";

    ASSERT_TRUE(Press("Hint"));
    EXPECT_EQ(Lit(), At(C1));
    EXPECT_EQ(F().Rules().GetStock()[size_t(Booster::hint)], 0);
    EXPECT_EQ(F().player->GetDataAdventureMode()[size_t(Booster::hint)], 0) << "spent is stored";
    EXPECT_EQ(F().Hud().textQuantityBooster[size_t(Booster::hint)]->text, "+");

    // The light goes with the card it lit.
    ASSERT_TRUE(F().Tap(At(C1)));
    EXPECT_EQ(Lit(), nullptr);
    EXPECT_FALSE(At(C1)->glow->Object().ActiveSelf());
}

TEST_F(HintBoosterTest, TheLightGoesWhenTheBoardChangesAndAPressWhileItShowsCostsNothing) {
    enum class Change { TapAnother, Shuffle, Undo, Remove };
    const std::map<Change, const char*> names = {{Change::TapAnother, "another tap"},
                                                 {Change::Shuffle, "shuffle"},
                                                 {Change::Undo, "undo"},
                                                 {Change::Remove, "remove"}};
    for (const auto& [change, name] : names) {
        SCOPED_TRACE(name);
        Fresh();
        OpenFlat(5, {1, 1, 1, 0, 2});
        const std::vector<Type> kinds = F().KindsOnBoard();
        ASSERT_TRUE(F().TapKind(kinds[0]));
        F().Advance(0.4);
        ASSERT_TRUE(Press("Hint"));
        Card* lit = Lit();
        ASSERT_NE(lit, nullptr);
        EXPECT_TRUE(lit->Interactable()) << "a free card";
        ASSERT_TRUE(Press("Hint"));
        EXPECT_EQ(Lit(), lit) << "still the answer";
        EXPECT_EQ(F().Rules().GetStock()[size_t(Booster::hint)], 1) << "and not paid twice";
        F().Advance(0.4);
        switch (change) {
            case Change::TapAnother: {
                Card* other = nullptr;
                for (Card* card : F().FreeCards()) {
                    if (card != lit)
                        other = card;
                }
                ASSERT_TRUE(F().Tap(other));
                break;
            }
            case Change::Shuffle:
                ASSERT_TRUE(Press("Shuffle"));
                break;
            case Change::Undo:
                ASSERT_TRUE(Press("Undo"));
                break;
            case Change::Remove:
                ASSERT_TRUE(Press("Remove"));
                break;
        }
        EXPECT_EQ(Lit(), nullptr);
        EXPECT_FALSE(lit->Hinted());
        F().Advance(0.6);
        ASSERT_TRUE(Press("Hint")) << "a new board, a new hint";
        EXPECT_NE(Lit(), nullptr);
        EXPECT_EQ(F().Rules().GetStock()[size_t(Booster::hint)], 0);
    }
}

TEST_F(HintBoosterTest, TheTutorialRowKeepsItsFourPlacesAndTheOthersMakeRoomForTheHint) {
    struct Case {
        GameMode mode;
        size_t shown;
    };
    for (const Case c :
         {Case{GameMode::Tutorial, 4}, Case{GameMode::Adventure, 5}, Case{GameMode::Rank, 5}}) {
        SCOPED_TRACE(int(c.mode));
        Fresh();
        F().SetKinds(5);
        ASSERT_TRUE(F().Open(c.mode, F().folder.WriteLevel("flat.json", FlatLevel(15)), 0));
        F().Advance(0.5);
        GameScene& hud = F().Hud();
        // Whether a kind's button is part of the row in this mode, shown or still to come.
        std::vector<engine::Button*> row;
        for (const BoosterKind& kind : kBoosterKinds) {
            engine::Button* button = hud.buttonBooster[size_t(kind.id)];
            const bool inRow = c.mode != GameMode::Tutorial || kind.tutorialLevel != kAfterTutorial;
            if (inRow) {
                row.push_back(button);
            } else {
                EXPECT_FALSE(button->Object().ActiveSelf()) << kind.name;
            }
        }
        ASSERT_EQ(row.size(), c.shown);
        for (size_t i = 0; i < row.size(); ++i) {
            const engine::RectTransform& rect = row[i]->Object().rect;
            if (c.mode == GameMode::Tutorial) {
                // Where the tutorial has always put them, and the browser tests press them.
                EXPECT_FLOAT_EQ(rect.anchoredPosition.x, -375.0f + 250.0f * float(i));
                EXPECT_FLOAT_EQ(rect.sizeDelta.x, 190.0f);
            }
            if (i == 0)
                continue;
            // A count badge stands out past its button's corner; it must not reach the next.
            const engine::Rect badge = row[i - 1]->Object().FindChild("Badge")->WorldRect();
            const engine::Rect next = row[i]->Object().WorldRect();
            EXPECT_LT(badge.x + badge.width, next.x) << i;
        }
        const engine::Rect screen = F().game.Runtime().Find("Game/View")->WorldRect();
        const engine::Rect last = row.back()->Object().FindChild("Badge")->WorldRect();
        EXPECT_LE(last.x + last.width, screen.x + screen.width);
    }
}

}  // namespace
}  // namespace game

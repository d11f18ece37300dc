#include <gtest/gtest.h>

#include "gameplay/cleared.h"

#include "gameplay/game_fixture.h"

namespace game {
namespace {

constexpr Type A = Type::Apple;
constexpr Type B = Type::Dango;
constexpr Type K = Type::Carrot;

class TrayTest : public ::testing::Test {
protected:
    // 21 free cards, three of each of the first seven kinds.
    void OpenSevenKinds(int kinds = 7) {
        fixture.SetKinds(kinds);
        ASSERT_TRUE(fixture.OpenFlat(kinds * 3));
    }
    void TapAll(std::initializer_list<Type> kinds, double gap = 0.0) {
        for (Type t : kinds) {
            ASSERT_TRUE(fixture.TapKind(t)) << "no free card of kind " << int(t);
            if (gap > 0)
                fixture.Advance(gap);
        }
    }
    engine::Vec2 Slot(int i) { return fixture.Controller().AdditionalCardPositionOnBar(i); }
    GameController& Ctl() { return fixture.Controller(); }
    GameFixture fixture;
};

TEST_F(TrayTest, SlotsStepOneSlotWidthLessThreeFromTheFirst) {
    OpenSevenKinds();
    const std::vector<float>& slots = Ctl().lstSlot;
    ASSERT_EQ(slots.size(), 11u);
    const float x0 = Ctl().firstSlot->LocalRect().Center().x;
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_FLOAT_EQ(slots[i], x0 + float(i) * (Ctl().firstSlot->Size().x - 3.0f)) << i;
    EXPECT_FLOAT_EQ(Ctl().widthCard, Card::kWidth);
    EXPECT_FLOAT_EQ(Ctl().heightCard, Card::kHeight);
}

TEST_F(TrayTest, ACardSitsRightAfterTheLastOfItsKindAndTheOthersMakeRoom) {
    OpenSevenKinds();
    TapAll({A}, 0.5);
    TapAll({B});
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{A, B}));
    EXPECT_TRUE(Ctl().isUndo);
    EXPECT_EQ(Ctl().indexUndo, 1);
    fixture.Advance(0.5);
    TapAll({A});
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{A, A, B}));
    EXPECT_EQ(Ctl().indexUndo, 1);
    fixture.Advance(0.5);
    EXPECT_TRUE(fixture.TrayAtRest());
    Card* b = Ctl().listCardOnTheTray[2];
    EXPECT_EQ(b->Object().LocalPosition(), Slot(2));
}

TEST_F(TrayTest, ATripleLeavesTheTrayAtOnceAndShrinksWhenTheThirdCardLands) {
    OpenSevenKinds();
    TapAll({A, A, B}, 0.4);
    fixture.Advance(0.4);
    Card* b = Ctl().listCardOnTheTray[2];
    TapAll({A});
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{B}));
    EXPECT_FALSE(Ctl().isUndo);
    ASSERT_EQ(Ctl().tempCard.size(), 3u);
    Card* arriving = Ctl().tempCard[2];
    engine::GameObject* effects = Ctl().destroyCard;

    fixture.Advance(0.15);
    EXPECT_GT(b->Object().LocalPosition().x, Slot(2).x) << "B makes room at slot 3";
    EXPECT_EQ(effects->ChildCount(), 0u) << "the sparkle waits for the flight";
    for (Card* cleared : Ctl().tempCard)
        EXPECT_GT(cleared->Object().rect.localScale.x, 0.5f);

    fixture.Advance(0.1);
    EXPECT_EQ(arriving->Object().LocalPosition(), Slot(2));
    ASSERT_EQ(effects->ChildCount(), 1u);
    const engine::Vec2 sparkle = effects->Child(0)->WorldPosition();
    const engine::Vec2 middle = Ctl().firstSlot->LocalToWorld().Apply(Slot(1));
    EXPECT_LT((sparkle - middle).Length(), 1.0f) << "the sparkle shows at the middle card";
    EXPECT_EQ(Ctl().score, 0);

    fixture.Advance(0.35);
    for (Card* cleared : Ctl().tempCard)
        EXPECT_EQ(cleared->Object().rect.localScale, (engine::Vec2{0, 0}));
    EXPECT_EQ(Ctl().score, 3) << "the score step follows the shrink";
    EXPECT_EQ(b->Object().LocalPosition(), Slot(0));
    EXPECT_TRUE(Ctl().isClicked);
}

TEST_F(TrayTest, TheSeventhCardLosesUnlessItCompletesATriple) {
    struct Case {
        const char* label;
        Type seventh;
        bool lost;
        size_t left;
    };
    for (const Case& c :
         {Case{"a new kind", Type::Grape, true, 7}, Case{"the pair's kind", A, false, 4}}) {
        SCOPED_TRACE(c.label);
        GameFixture fresh;
        fresh.SetKinds(7);
        ASSERT_TRUE(fresh.OpenFlat(21));
        for (Type t : {A, A, B, K, Type::Moon, Type::Star})
            ASSERT_TRUE(fresh.TapKind(t));
        fresh.Advance(0.4);
        ASSERT_TRUE(fresh.TapKind(c.seventh));
        EXPECT_EQ(fresh.Controller().isGameOver, c.lost) << "decided at once";
        fresh.Advance(0.3);
        EXPECT_EQ(fresh.Controller().isGameOver, c.lost);
        EXPECT_EQ(fresh.Controller().listCardOnTheTray.size(), c.left);
        EXPECT_EQ(fresh.Board().isGameOver, c.lost);
        EXPECT_EQ(fresh.Hud().full7Slot->ActiveSelf(), c.lost);
        if (c.lost) {
            const size_t onBoard = fresh.Board().lstCard.size();
            EXPECT_TRUE(fresh.TapKind(Type::Heart));
            EXPECT_EQ(fresh.Board().lstCard.size(), onBoard) << "taps are refused once lost";
            EXPECT_EQ(fresh.Controller().listCardOnTheTray.size(), 7u);
            // The full tray stays in sight for a beat, then its cards go.
            for (const Card* card : fresh.Controller().listCardOnTheTray)
                EXPECT_EQ(card->Object().rect.localScale, (engine::Vec2{1, 1}));
            fresh.Advance(0.6);
            EXPECT_TRUE(fresh.Hud().full7Slot->ActiveSelf());
            EXPECT_FALSE(fresh.Controller().view->clearedPopups->Object().ActiveSelf())
                << "not before the beat";
            fresh.Advance(0.5);
            for (const Card* card : fresh.Controller().listCardOnTheTray)
                EXPECT_EQ(card->Object().rect.localScale, (engine::Vec2{0, 0}));
        }
    }
}

TEST_F(TrayTest, TheSlotBoosterLetsTheTrayHoldSevenAndLosesOnTheEighth) {
    OpenSevenKinds(8);
    Ctl().UseBooster(Booster::slot, nullptr);
    EXPECT_EQ(Ctl().model.maxCardOnBar, 8);
    EXPECT_FALSE(fixture.Hud().buttonBooster[size_t(Booster::slot)]->Object().ActiveSelf());
    TapAll({A, B, K, Type::Moon, Type::Star, Type::Heart, Type::Grape});
    EXPECT_FALSE(Ctl().isGameOver);
    TapAll({Type::Bone});
    EXPECT_TRUE(Ctl().isGameOver);
    EXPECT_TRUE(fixture.Hud().full8Slot->ActiveSelf());
    EXPECT_FALSE(fixture.Hud().full7Slot->ActiveSelf());
}

TEST_F(TrayTest, ALostTutorialLevelIsPlayedAgainAfterThePause) {
    fixture.SetKinds(7);
    ASSERT_TRUE(
        fixture.Open(GameMode::Tutorial, fixture.folder.WriteLevel("flat.json", FlatLevel(21))));
    TapAll({A, B, K, Type::Moon, Type::Star, Type::Heart, Type::Grape});
    ASSERT_TRUE(Ctl().isGameOver);
    EXPECT_TRUE(fixture.Hud().message->ActiveSelf());
    EXPECT_EQ(fixture.Hud().txtMessage->text, "Tray full — try again");
    fixture.Advance(1.0);
    EXPECT_TRUE(Ctl().isGameOver) << "the lose look shows for a moment";
    fixture.Advance(0.4);
    EXPECT_FALSE(Ctl().isGameOver) << "a fresh attempt";
    EXPECT_FALSE(fixture.Hud().message->ActiveSelf()) << "the word goes with the attempt";
    EXPECT_TRUE(Ctl().listCardOnTheTray.empty());
    EXPECT_EQ(fixture.Board().lstCard.size(), 21u);
}

TEST_F(TrayTest, UndoIsRefusedAfterATriple) {
    OpenSevenKinds();
    TapAll({A, A, A});
    EXPECT_FALSE(Ctl().isUndo);
    const size_t onBoard = fixture.Board().lstCard.size();
    Ctl().ToolUndo();
    EXPECT_EQ(fixture.Board().lstCard.size(), onBoard);
    EXPECT_EQ(Ctl().tempCard.size(), 3u);
}

TEST_F(TrayTest, CardsTappedDuringFlightsComeToRestAtTheSlotOfTheirIndex) {
    OpenSevenKinds();
    TapAll({A}, 0.4);
    TapAll({B}, 0.05);
    TapAll({A}, 0.5);
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{A, A, B}));
    EXPECT_TRUE(fixture.TrayAtRest());

    TapAll({A}, 0.05);  // a triple still in flight
    TapAll({K}, 0.05);
    TapAll({B}, 1.0);
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{B, B, K}));
    EXPECT_TRUE(fixture.TrayAtRest());
}

TEST_F(TrayTest, RandomPlayWithQuickTapsAlwaysSettlesOnTheSlots) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameFixture fresh;
        fresh.SetKinds(6);
        ASSERT_TRUE(fresh.OpenFlat(36));
        engine::Random rng(seed);
        for (int step = 0; step < 40; ++step) {
            GameController& c = fresh.Controller();
            if (c.isGameOver || fresh.Board().root->Childrens.empty())
                break;
            const auto& free = fresh.Board().root->Childrens;
            Card* card =
                fresh.Board().map[size_t(free[size_t(rng.Range(0, int(free.size())))]->Id)];
            ASSERT_TRUE(fresh.Tap(card));
            if (step % 5 == 4 && rng.Range(0, 2) == 0)
                c.ToolUndo();
            if (step % 7 == 6)
                c.ToolRemove();
            fresh.Advance(0.02 * rng.Range(0, 6));
            if (step % 4 == 3) {
                fresh.Advance(0.6);
                if (fresh.Controller().isGameOver)
                    break;
                ASSERT_TRUE(fresh.TrayAtRest()) << "after step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace game

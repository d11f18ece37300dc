/*
 * Checks how tapped cards line up in the tray, how triples leave it, and when a full tray loses
 * the game. The tests open a flat level in which each kind has three cards, tap kinds in a chosen
 * order and compare the rules' tray, which changes at once, with the cards on the screen, which
 * fly, make room and shrink over the following tenths of a second. The time between taps therefore
 * matters: short gaps let cards overlap in flight, longer ones let them come to rest.
 */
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
        // The number of kinds is set before the level opens. Eight kinds give 24 cards.
        fixture.SetKinds(kinds);
        ASSERT_TRUE(fixture.OpenFlat(kinds * 3));
    }
    // Taps one free card of each listed kind in turn. A positive gap passes after every tap, the
    // last one included, so {A, A, B} with 0.4 takes 1.2 s.
    void TapAll(std::initializer_list<Type> kinds, double gap = 0.0) {
        for (Type t : kinds) {
            ASSERT_TRUE(fixture.TapKind(t)) << "no free card of kind " << int(t);
            if (gap > 0)
                fixture.Advance(gap);
        }
    }
    // The resting place of a tray index in the bar's local coordinates. It has to be converted
    // before it is compared with a world position.
    engine::Vec2 Slot(int i) { return fixture.Controller().AdditionalCardPositionOnBar(i); }
    GameController& Ctl() { return fixture.Controller(); }
    GameFixture fixture;
};

TEST_F(TrayTest, SlotsStepOneSlotWidthLessThreeFromTheFirst) {
    OpenSevenKinds();
    const std::vector<float>& slots = Ctl().lstSlot;
    ASSERT_EQ(slots.size(), 11u);
    const float x0 = Ctl().firstSlot->LocalRect().Center().x;
    // Neighbouring slots overlap by 3 units, so the step is the slot's width less 3.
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
    EXPECT_TRUE(fixture.Rules().CanUndo());
    EXPECT_EQ(fixture.Rules().UndoIndex(), 1);
    fixture.Advance(0.5);
    // The second A goes in at index 1 and pushes B to 2. The undo index names the card tapped
    // last, so it is 1 again, though that is now another card.
    TapAll({A});
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{A, A, B}));
    EXPECT_EQ(fixture.Rules().UndoIndex(), 1);
    fixture.Advance(0.5);
    EXPECT_TRUE(fixture.TrayAtRest());
    Card* b = fixture.TrayCard(2);
    EXPECT_EQ(b->Object().LocalPosition(), Slot(2));
}

TEST_F(TrayTest, ATripleLeavesTheTrayAtOnceAndShrinksWhenTheThirdCardLands) {
    OpenSevenKinds();
    TapAll({A, A, B}, 0.4);
    fixture.Advance(0.4);
    // Fetched before the triple forms, as B's index drops from 2 to 0 with the next tap.
    Card* b = fixture.TrayCard(2);
    TapAll({A});
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{B}));
    EXPECT_FALSE(fixture.Rules().CanUndo());
    ASSERT_EQ(Ctl().tempCard.size(), 3u);
    Card* arriving = Ctl().tempCard[2];
    engine::GameObject* effects = Ctl().destroyCard;

    // Still within the third card's flight. The tray already lists B first, but on the screen B
    // must move right, out of the slot where the third A is about to land.
    fixture.Advance(0.15);
    EXPECT_GT(b->Object().LocalPosition().x, Slot(2).x) << "B makes room at slot 3";
    EXPECT_EQ(effects->ChildCount(), 0u) << "the sparkle waits for the flight";
    for (Card* cleared : Ctl().tempCard)
        EXPECT_GT(cleared->Object().rect.localScale.x, 0.5f);

    // 0.25 s after the tap the third card has landed and its sparkle has appeared, while the
    // points are still to come.
    fixture.Advance(0.1);
    EXPECT_EQ(arriving->Object().LocalPosition(), Slot(2));
    ASSERT_EQ(effects->ChildCount(), 1u);
    const engine::Vec2 sparkle = effects->Child(0)->WorldPosition();
    // Both points are compared in world coordinates, since the sparkle hangs under another parent
    // than the cards.
    const engine::Vec2 middle = Ctl().firstSlot->LocalToWorld().Apply(Slot(1));
    EXPECT_LT((sparkle - middle).Length(), 1.0f) << "the sparkle shows at the middle card";
    EXPECT_EQ(fixture.Rules().Score(), 0);

    // 0.6 s after the tap, past the flight and the shrink. The three cards are scaled to nothing,
    // and only now does B move to the first slot.
    fixture.Advance(0.35);
    for (Card* cleared : Ctl().tempCard)
        EXPECT_EQ(cleared->Object().rect.localScale, (engine::Vec2{0, 0}));
    EXPECT_EQ(fixture.Rules().Score(), 3) << "the score step follows the shrink";
    EXPECT_EQ(fixture.Hud().txtScore->text, "3");
    EXPECT_EQ(b->Object().LocalPosition(), Slot(0));
    EXPECT_FALSE(fixture.Rules().Over());
}

TEST_F(TrayTest, TheSeventhCardLosesUnlessItCompletesATriple) {
    // One seventh tap and its outcome. The number left is 7 when nothing clears, and 7 less the
    // triple, 4, when the third A arrives.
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
        // Asks the rules anew on each call, so the same check serves right after the tap and once
        // the card has landed.
        const auto lost = [&fresh] { return fresh.Rules().GetEnd() == rules::End::Lost; };
        EXPECT_EQ(lost(), c.lost) << "decided at once";
        EXPECT_EQ(fresh.Controller().isLevelEnd, c.lost);
        fresh.Advance(0.3);
        EXPECT_EQ(lost(), c.lost);
        EXPECT_EQ(fresh.TraySize(), c.left);
        EXPECT_EQ(fresh.Hud().full7Slot->ActiveSelf(), c.lost);
        if (c.lost) {
            // TapKind still returns true here, because the card's button takes the press; the
            // unchanged board and tray show that the rules turned it down.
            const int onBoard = fresh.Rules().GetBoard().CardsOnBoard();
            EXPECT_TRUE(fresh.TapKind(Type::Heart));
            EXPECT_EQ(fresh.Rules().GetBoard().CardsOnBoard(), onBoard)
                << "taps are refused once lost";
            EXPECT_EQ(fresh.TraySize(), 7u);
            // The full tray stays in sight for a beat, then its cards go.
            for (size_t i = 0; i < fresh.TraySize(); ++i)
                EXPECT_EQ(fresh.TrayCard(int(i))->Object().rect.localScale, (engine::Vec2{1, 1}));
            // 0.9 s after the losing tap the full tray is still shown and no popup covers it. Half
            // a second later the cards have shrunk away.
            fresh.Advance(0.6);
            EXPECT_TRUE(fresh.Hud().full7Slot->ActiveSelf());
            EXPECT_FALSE(fresh.Controller().view->clearedPopups->Object().ActiveSelf())
                << "not before the beat";
            fresh.Advance(0.5);
            for (size_t i = 0; i < fresh.TraySize(); ++i)
                EXPECT_EQ(fresh.TrayCard(int(i))->Object().rect.localScale, (engine::Vec2{0, 0}));
        }
    }
}

TEST_F(TrayTest, TheSlotBoosterLetsTheTrayHoldSevenAndLosesOnTheEighth) {
    OpenSevenKinds(8);
    // The extra slot is earned through a video: ad loaded, claim, ad watched. Its button then
    // disappears.
    fixture.AdReady();
    Ctl().ButtonClaim(Booster::slot);
    fixture.WatchAd();
    EXPECT_EQ(fixture.Rules().GetTray().Capacity(), 8);
    EXPECT_FALSE(fixture.Hud().buttonBooster[size_t(Booster::slot)]->Object().ActiveSelf());
    // Seven different kinds would lose at the usual capacity of 7. With 8, the game goes on until
    // the tray is full again, and the HUD shows the sign for eight slots instead of the one for
    // seven.
    TapAll({A, B, K, Type::Moon, Type::Star, Type::Heart, Type::Grape});
    EXPECT_FALSE(fixture.Rules().Over());
    TapAll({Type::Bone});
    EXPECT_EQ(fixture.Rules().GetEnd(), rules::End::Lost);
    EXPECT_TRUE(fixture.Hud().full8Slot->ActiveSelf());
    EXPECT_FALSE(fixture.Hud().full7Slot->ActiveSelf());
}

TEST_F(TrayTest, ALostTutorialLevelIsPlayedAgainAfterThePause) {
    fixture.SetKinds(7);
    ASSERT_TRUE(
        fixture.Open(GameMode::Tutorial, fixture.folder.WriteLevel("flat.json", FlatLevel(21))));
    TapAll({A, B, K, Type::Moon, Type::Star, Type::Heart, Type::Grape});
    ASSERT_EQ(fixture.Rules().GetEnd(), rules::End::Lost);
    EXPECT_TRUE(fixture.Hud().message->ActiveSelf());
    EXPECT_EQ(fixture.Hud().txtMessage->text, "Tray full — try again");
    // After one second the loss still stands; at 1.4 s the level has begun again with an empty
    // tray and all 21 cards.
    fixture.Advance(1.0);
    EXPECT_EQ(fixture.Rules().GetEnd(), rules::End::Lost) << "the lose look shows for a moment";
    fixture.Advance(0.4);
    EXPECT_EQ(fixture.Rules().GetEnd(), rules::End::Playing) << "a fresh attempt";
    EXPECT_FALSE(fixture.Hud().message->ActiveSelf()) << "the word goes with the attempt";
    EXPECT_EQ(fixture.TraySize(), 0u);
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), 21);
}

TEST_F(TrayTest, UndoIsRefusedAfterATriple) {
    // One undo is in stock, so the refusal below comes from the cleared triple and not from an
    // empty stock.
    fixture.boosters = BoosterStock{0, 1};
    OpenSevenKinds();
    TapAll({A, A, A});
    EXPECT_FALSE(fixture.Rules().CanUndo());
    const int onBoard = fixture.Rules().GetBoard().CardsOnBoard();
    Ctl().UseBooster(Booster::undo, nullptr);
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), onBoard);
    EXPECT_EQ(Ctl().tempCard.size(), 3u);
    EXPECT_EQ(fixture.Rules().GetStock()[size_t(Booster::undo)], 1) << "refused, so not paid";
}

TEST_F(TrayTest, CardsTappedDuringFlightsComeToRestAtTheSlotOfTheirIndex) {
    OpenSevenKinds();
    TapAll({A}, 0.4);
    // Only 0.05 s passes before the next tap, so B is still flying when the second A takes its
    // slot and its target changes on the way.
    TapAll({B}, 0.05);
    TapAll({A}, 0.5);
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{A, A, B}));
    EXPECT_TRUE(fixture.TrayAtRest());

    TapAll({A}, 0.05);  // a triple still in flight
    TapAll({K}, 0.05);
    // The third A cleared that kind and left B. K was tapped next, yet the second B goes in before
    // it, giving B, B, K.
    TapAll({B}, 1.0);
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{B, B, K}));
    EXPECT_TRUE(fixture.TrayAtRest());
}

// Each seed plays its own repeatable game of up to 40 steps, with undos and removes mixed in, and
// the trace names the seed of a failure.
TEST_F(TrayTest, RandomPlayWithQuickTapsAlwaysSettlesOnTheSlots) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameFixture fresh;
        fresh.boosters = BoosterStock{20, 20};
        fresh.SetKinds(6);
        ASSERT_TRUE(fresh.OpenFlat(36));
        engine::Random rng(seed);
        for (int step = 0; step < 40; ++step) {
            GameController& c = fresh.Controller();
            // Checked before a card is picked, because a finished game may have no free card to
            // choose from.
            if (fresh.Rules().Over())
                break;
            const std::vector<Card*> free = fresh.FreeCards();
            Card* card = free[size_t(rng.Range(0, int(free.size())))];
            ASSERT_TRUE(fresh.Tap(card));
            if (step % 5 == 4 && rng.Range(0, 2) == 0)
                c.UseBooster(Booster::undo, nullptr);
            if (step % 7 == 6)
                c.UseBooster(Booster::remove, nullptr);
            // Range leaves out its upper end, so the pause is 0 to 0.1 s in steps of 0.02, often
            // shorter than a flight.
            fresh.Advance(0.02 * rng.Range(0, 6));
            if (step % 4 == 3) {
                // Every fourth step waits long enough for the flights under way to finish, and
                // only then are the cards compared with their slots. A loss in the meantime ends
                // the game, as its tray is cleared away.
                fresh.Advance(0.6);
                if (fresh.Rules().Over())
                    break;
                ASSERT_TRUE(fresh.TrayAtRest()) << "after step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Presses go through the driver by the card's path, to keep apart what the button accepts and what
// the rules accept. One frame after the first tap is 1/60 s, too soon; two more make 3/60, exactly
// the 1/20 s required. The same card is pressed both times, so the refused press must have left it
// usable.
TEST(TrayPaceTest, ATapSoonerThanTheRulesTakeIsIgnoredAndTheCardStaysOnTheBoard) {
    GameFixture fixture;
    fixture.SetKinds(7);
    ASSERT_TRUE(fixture.OpenFlat(21));
    ASSERT_TRUE(fixture.TapKind(Type::Apple));
    // The next frame: a press the card's button takes, but a tap the rules refuse.
    fixture.game.driver.Frames(1);
    Card* second = fixture.FreeCard(Type::Dango);
    ASSERT_TRUE(second);
    EXPECT_TRUE(fixture.game.driver.Press(second->Object().Path()));
    EXPECT_EQ(fixture.TraySize(), 1u);
    EXPECT_TRUE(fixture.Rules().GetBoard().OnBoard(second->Id));
    // 1/20 s after the first it is taken.
    fixture.game.driver.Frames(2);
    EXPECT_TRUE(fixture.game.driver.Press(second->Object().Path()));
    EXPECT_EQ(fixture.TrayKinds(), (std::vector<Type>{Type::Apple, Type::Dango}));
}

}  // namespace
}  // namespace game

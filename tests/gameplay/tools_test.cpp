/*
 * Checks the remove, shuffle and undo boosters against both the rules and the cards on the screen.
 * The fixture is stocked in the constructor, then a test opens a flat level, taps cards into the
 * tray, uses a booster and looks at the tray, the board and the count of boosters used. The rules
 * change at once while the cards still travel, so counts are compared straight away and positions
 * only after a wait of 0.4 s.
 */
#include <gtest/gtest.h>

#include <map>

#include "gameplay/game_fixture.h"

namespace game {
namespace {

class ToolsTest : public ::testing::Test {
protected:
    // Set before a test opens its level, so that the attempt starts with this stock.
    ToolsTest() { fixture.boosters = BoosterStock{9, 9, 9}; }
    GameController& Ctl() { return fixture.Controller(); }
    void Remove() { Ctl().UseBooster(Booster::remove, nullptr); }
    std::vector<Card*> Tray() { return fixture.TrayCards(); }
    // Taps one free card of each of the first `n` kinds.
    void TapDistinct(int n) {
        // Different kinds never form a triple, so the tray then holds exactly n cards in tap
        // order. The wait lets them land.
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(fixture.TapKind(Type(k)));
        fixture.Advance(0.4);
    }
    // A returned card must again be a full-sized child of the board, placed at its return slot and
    // open to taps. Call it only after the flight back, since it compares the final position.
    void ExpectReturnedTo(Card* card, int slot) {
        EXPECT_EQ(card->Object().Parent(), &fixture.Board().Object());
        EXPECT_EQ(card->Object().LocalPosition(), Ctl().model.returnPosition[size_t(slot)]);
        EXPECT_EQ(card->Object().rect.localScale, (engine::Vec2{1, 1}));
        EXPECT_TRUE(card->Interactable());
    }
    GameFixture fixture;
};

TEST_F(ToolsTest, RemoveAlternatesBetweenTheTwoGroupsOfReturnSlotsOutsideRank) {
    fixture.SetKinds(7);
    ASSERT_TRUE(fixture.OpenFlat(21));
    TapDistinct(4);
    // Kept from before the remove, because the tray no longer lists the cards that went back.
    std::vector<Card*> tray = Tray();
    Remove();
    EXPECT_EQ(Tray(), std::vector<Card*>{tray[3]});
    EXPECT_FALSE(fixture.Rules().CanUndo());
    fixture.Advance(0.4);
    for (int i = 0; i < 3; ++i)
        ExpectReturnedTo(tray[size_t(i)], i);
    EXPECT_TRUE(fixture.TrayAtRest()) << "the fourth card slides to slot 0";

    // Only the fourth card is left, and it goes to slot 3, the first of the second group, although
    // slots 0 to 2 belong to cards still lying there.
    Remove();
    fixture.Advance(0.4);
    ExpectReturnedTo(tray[3], 3);
    EXPECT_EQ(fixture.TraySize(), 0u);

    // The returned cards are free: tap them back in and remove again.
    for (Card* card : tray)
        ASSERT_TRUE(fixture.Tap(card));
    fixture.Advance(0.4);
    // The third remove uses the first group again. It takes the three cards at the front of the
    // tray, which went in in the same order as before.
    Remove();
    fixture.Advance(0.4);
    for (int i = 0; i < 3; ++i)
        ExpectReturnedTo(tray[size_t(i)], i);

    // This one takes the last card. With the empty call after it, five calls count as four uses,
    // and all 21 cards are back on the board.
    Remove();
    Remove();  // an empty tray changes nothing, and costs nothing
    EXPECT_EQ(fixture.TraySize(), 0u);
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), 21);
    EXPECT_EQ(fixture.Rules().Used()[size_t(Booster::remove)], 4);
}

TEST_F(ToolsTest, RankRemovesAlwaysUseTheFirstThreeReturnSlots) {
    // A ranked run uses a remove once, from a video.
    ASSERT_TRUE(
        fixture.Open(GameMode::Rank, fixture.folder.WriteLevel("flat.json", FlatLevel(45))));
    // The three slots are centred under the level and one card width apart, where the other modes
    // spread six.
    const float x = Ctl().level.rect.Center().x;
    const float w = Ctl().widthCard;
    EXPECT_FLOAT_EQ(Ctl().model.returnPosition[0].x, x - w);
    EXPECT_FLOAT_EQ(Ctl().model.returnPosition[1].x, x);
    EXPECT_FLOAT_EQ(Ctl().model.returnPosition[2].x, x + w);
    TapDistinct(2);
    std::vector<Card*> tray = Tray();
    // The claim needs a loaded ad, and the booster enters the stock only through the watched
    // video, so the order of these three calls is fixed.
    fixture.AdReady();
    Ctl().ButtonClaim(Booster::remove);
    fixture.WatchAd();
    ASSERT_EQ(fixture.Rules().GetStock()[size_t(Booster::remove)], 1);
    Ctl().ButtonRemove();
    fixture.Advance(0.4);
    ASSERT_EQ(fixture.TraySize(), 0u);
    // Two cards were in the tray, so only slots 0 and 1 are filled.
    for (size_t i = 0; i < tray.size(); ++i)
        ExpectReturnedTo(tray[i], int(i));
}

TEST_F(ToolsTest, ReturnSlotsSitOneCardBelowThePileOneCardApart) {
    fixture.SetKinds(7);
    ASSERT_TRUE(fixture.OpenFlat(21));
    const LevelRect r = Ctl().level.rect;
    const auto& slots = Ctl().model.returnPosition;
    ASSERT_EQ(slots.size(), 6u);
    // With six slots the middle falls between slots 2 and 3, which puts the outer ones 2.5 card
    // widths to either side.
    const float centre = (slots[2].x + slots[3].x) * 0.5f;
    EXPECT_FLOAT_EQ(centre, r.Center().x);
    for (size_t i = 0; i < slots.size(); ++i) {
        // Half the level's height below its centre is the lower edge of the pile; one card height
        // more leaves the row clear of it.
        EXPECT_FLOAT_EQ(slots[i].y, r.Center().y - 0.5f * r.height - Card::kHeight) << i;
        if (i > 0) {
            EXPECT_FLOAT_EQ(slots[i].x - slots[i - 1].x, Card::kWidth) << i;
        }
    }
}

TEST_F(ToolsTest, ShuffleKeepsTheCountsOfEveryKindOnTheBoardAndLeavesTheTray) {
    fixture.SetKinds(5);
    ASSERT_TRUE(fixture.OpenFlat(30));
    TapDistinct(2);
    const std::vector<Type> trayBefore = fixture.TrayKinds();
    // Walks the rules' board order and looks up each card by its id, so the lists from before and
    // after the shuffle line up place by place and leave out the two cards in the tray.
    auto onBoard = [&] {
        std::vector<Card*> cards;
        for (int id : fixture.Rules().GetBoard().InBoardOrder())
            cards.push_back(fixture.Board().CardOf(id));
        return cards;
    };
    auto count = [&] {
        std::map<Type, int> n;
        for (const Card* card : onBoard())
            n[card->Type]++;
        return n;
    };
    const std::map<Type, int> before = count();
    std::vector<Type> orderBefore;
    for (const Card* card : onBoard())
        orderBefore.push_back(card->Type);
    // A shuffle deals kinds anew and moves no card, so the number of free cards must stay the
    // same.
    const size_t freeBefore = fixture.Rules().GetBoard().FreeCards().size();
    Ctl().UseBooster(Booster::shuffle, nullptr);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(fixture.TrayKinds(), trayBefore);
    EXPECT_EQ(fixture.Rules().GetBoard().FreeCards().size(), freeBefore);
    std::vector<Type> orderAfter;
    for (const Card* card : onBoard()) {
        orderAfter.push_back(card->Type);
        EXPECT_EQ(card->Type, Type(fixture.Rules().GetBoard().KindOf(card->Id)))
            << "each card shows the kind the rules dealt it";
        EXPECT_EQ(card->iconImage->sprite.emoji, TypeEmoji()[size_t(card->Type)]);
    }
    // Equal counts alone would also hold if nothing had happened; a changed order among the 28
    // cards shows that the kinds were dealt again.
    EXPECT_NE(orderAfter, orderBefore);
    EXPECT_EQ(fixture.Rules().Used()[size_t(Booster::shuffle)], 1);
}

TEST_F(ToolsTest, ShuffleOfThreeCardsOfOneKindStaysThatKind) {
    fixture.SetKinds(1);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("three_free.json")));
    // With one kind there is nothing to exchange. A shuffle that drew kinds afresh, instead of
    // dealing out the ones present, could fail here.
    Ctl().UseBooster(Booster::shuffle, nullptr);
    for (const Card* card : fixture.Board().map)
        EXPECT_EQ(card->Type, Type::Apple);
}

TEST_F(ToolsTest, UndoTakesBackOnlyTheLastTapAndOnlyOnce) {
    fixture.SetKinds(7);
    ASSERT_TRUE(fixture.OpenFlat(21));
    TapDistinct(3);
    Card* last = fixture.TrayCard(2);
    Ctl().UseBooster(Booster::undo, nullptr);
    EXPECT_EQ(fixture.TraySize(), 2u);
    EXPECT_EQ(fixture.Rules().GetBoard().InBoardOrder().back(), last->Id)
        << "an undone card comes last in board order";
    EXPECT_EQ(fixture.Rules().Used()[size_t(Booster::undo)], 1);
    // Two cards are still in the tray, but the first undo used up the only tap that can be taken
    // back. The refused call changes neither the tray nor the count of uses.
    Ctl().UseBooster(Booster::undo, nullptr);
    EXPECT_EQ(fixture.TraySize(), 2u) << "one tap, one undo";
    EXPECT_EQ(fixture.Rules().Used()[size_t(Booster::undo)], 1);
    fixture.Advance(0.4);
    EXPECT_TRUE(fixture.TrayAtRest());
}

}  // namespace
}  // namespace game

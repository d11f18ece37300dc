/*
 * Plays levels through the game fixture and checks that the rules' board and the cards on screen
 * agree. A tap goes through a card's button to the rules, which move the card to the tray, free
 * the cards beneath it and decide the end; the tests then compare cover counts, interactability,
 * parents and tray size. The kind count is set before a level is opened, because the deal happens
 * then. Time moves only when a test advances it, so a check right after a tap sees the state
 * before any flight has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/ui/text.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_scene.h"
#include "gameplay/revive.h"

namespace game {
namespace {

// Kinds that do not occur get no entry, so comparing the whole map with an expected one also
// catches a kind that should not be there.
std::map<Type, int> CountKinds(const std::vector<Type>& kinds) {
    std::map<Type, int> counts;
    for (Type t : kinds)
        counts[t]++;
    return counts;
}

// Cards are dealt in triples, one per kind in turn. 21 cards of 2 kinds are 7 triples: three
// passes give each kind 9, and the one left over lifts the first kind to 12. 30 cards of 4 kinds
// are 10 triples: two passes give 6 each, and the last two lift the first two kinds to 9.
TEST(BoardDealingTest, EveryKindComesInFullPassesThenTheFirstKindsGetOneMoreTriple) {
    struct Case {
        int nodes;
        int kinds;
        std::vector<int> perKind;
    };
    // The 12-card case has four triples for five kinds, so not even one pass is complete and the
    // last kind gets nothing. `counts[...]` below yields 0 for such a kind.
    for (const Case& c : {Case{9, 3, {3, 3, 3}}, Case{21, 2, {12, 9}}, Case{12, 5, {3, 3, 3, 3, 0}},
                          Case{30, 4, {9, 9, 6, 6}}}) {
        SCOPED_TRACE(std::to_string(c.nodes) + " nodes, " + std::to_string(c.kinds) + " kinds");
        GameFixture fixture;
        fixture.SetKinds(c.kinds);
        ASSERT_TRUE(fixture.OpenFlat(c.nodes));
        std::vector<Type> dealt;
        for (const Card* card : fixture.Board().map)
            dealt.push_back(card->Type);
        ASSERT_EQ(dealt.size(), size_t(c.nodes));
        std::map<Type, int> counts = CountKinds(dealt);
        for (int k = 0; k < c.kinds; ++k)
            EXPECT_EQ(counts[Type(k)], c.perKind[size_t(k)]) << "kind " << k;
    }
}

class BoardTest : public ::testing::Test {
protected:
    // Set before a test opens its level. The second entry is the undo stock, so these tests can
    // undo without running out.
    BoardTest() { fixture.boosters = BoosterStock{0, 5}; }
    GameFixture fixture;
    // The id is the index into `map`. A card keeps its entry after it has left for the tray, so
    // this also finds tapped cards.
    Card* CardOf(int id) { return fixture.Board().map[size_t(id)]; }
    // `Covering` and `IsFree` ask the rules, while a card's `Interactable` is what the player
    // sees. Tests check both, since the two have to change together.
    int Covering(int id) { return fixture.Rules().GetBoard().Covering(id); }
    bool IsFree(int id) { return fixture.Rules().GetBoard().IsFree(id); }
    void Undo() { fixture.Controller().UseBooster(Booster::undo, nullptr); }
};

// In this level card 5 lies on 3 and 4, card 3 on 0 and 1, and card 4 on 1 and 2, so at the start
// nothing but 5 is free. Six cards of two kinds make one triple of each.
TEST_F(BoardTest, DealsEveryCardFaceUpWithOnlyTheFreeOnesTappable) {
    fixture.SetKinds(2);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("shared_six.json")));
    Cards& board = fixture.Board();
    ASSERT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), 6);
    std::map<Type, int> counts;
    for (int id = 0; id < 6; ++id) {
        Card* card = CardOf(id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->Id, id);
        EXPECT_EQ(card->Object().Parent(), &board.Object());
        EXPECT_EQ(card->Interactable(), id == 5) << id;
        EXPECT_EQ(card->shade->ActiveSelf(), id != 5) << "blocked cards are veiled: " << id;
        counts[card->Type]++;
    }
    EXPECT_EQ(counts, (std::map<Type, int>{{Type::Apple, 3}, {Type::Dango, 3}}));
}

TEST_F(BoardTest, ADealtCardShowsItsBlockedOrFreeLookBeforeAnyFrameRuns) {
    // A board dealt just before a frame is drawn: nothing may change in the frame after.
    engine::GameObject* parent = fixture.game.driver.GetRuntime().CreateObject("Board");
    // This card gets no further call, so the test also fixes that a new card starts out blocked.
    Card* blocked = Card::Create(parent);
    Card* free = Card::Create(parent);
    free->SetInteractable(true);
    const engine::Image* blockedFace = blocked->button->targetGraphic;
    const engine::Image* freeFace = free->button->targetGraphic;
    ASSERT_NE(blockedFace, nullptr);
    ASSERT_NE(freeFace, nullptr);
    EXPECT_EQ(blockedFace->color, Card::kBlockedTint);
    EXPECT_EQ(freeFace->color, engine::Color::White());
    // One frame lets the button do its own tinting, which must arrive at the same colours. If it
    // did not, a freshly dealt board would flicker on its first frame.
    fixture.Advance(1.0 / 60.0);
    EXPECT_EQ(blockedFace->color, Card::kBlockedTint);
    EXPECT_EQ(freeFace->color, engine::Color::White());

    // Covered again and freed again, each at once.
    free->SetInteractable(false);
    EXPECT_EQ(freeFace->color, Card::kBlockedTint);
    free->SetInteractable(true);
    EXPECT_EQ(freeFace->color, engine::Color::White());
}

// Card 1 is the shared one. Its cover count goes from 2 to 1 when 3 is tapped, back to 2 on the
// undo, then to 1 with 4 and to 0 with 3 again. An undo therefore has to restore the counts of the
// cards beneath as well as the card itself.
TEST_F(BoardTest, ACardSharedByTwoCoverersIsFreedOnlyByTheSecondTapAndUndoPutsItBack) {
    fixture.SetKinds(2);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("shared_six.json")));
    ASSERT_TRUE(fixture.Tap(CardOf(5)));
    EXPECT_TRUE(IsFree(3));
    EXPECT_TRUE(IsFree(4));

    // 3 lies alone on 0 and, with 4, on 1.
    ASSERT_TRUE(fixture.Tap(CardOf(3)));
    EXPECT_TRUE(IsFree(0));
    EXPECT_TRUE(CardOf(0)->Interactable());
    EXPECT_FALSE(IsFree(1));
    EXPECT_EQ(Covering(1), 1);
    EXPECT_FALSE(CardOf(1)->Interactable());

    fixture.Advance(0.1);
    Undo();
    EXPECT_TRUE(IsFree(3));
    EXPECT_TRUE(CardOf(3)->Interactable());
    EXPECT_FALSE(IsFree(0));
    EXPECT_EQ(Covering(0), 1);
    EXPECT_FALSE(CardOf(0)->Interactable());
    EXPECT_TRUE(CardOf(0)->shade->ActiveSelf());
    EXPECT_EQ(Covering(1), 2);
    // Cards 5 and 3 had been taken and the undo returned 3, so 5 alone is left.
    EXPECT_EQ(fixture.TraySize(), 1u);

    // With 3 back on it, tapping 4 leaves 1 blocked.
    ASSERT_TRUE(fixture.Tap(CardOf(4)));
    EXPECT_EQ(Covering(1), 1);
    EXPECT_FALSE(IsFree(1));
    EXPECT_TRUE(IsFree(2));
    ASSERT_TRUE(fixture.Tap(CardOf(3)));
    EXPECT_TRUE(IsFree(0));
    EXPECT_TRUE(IsFree(1));
    EXPECT_EQ(Covering(1), 0);

    // Wait for the movement to finish before looking at the parent: nothing left over from the
    // earlier undo may carry the card back to the board once it has been tapped again.
    fixture.Advance(0.5);
    const engine::GameObject& undone = CardOf(3)->Object();
    EXPECT_EQ(undone.Parent(), fixture.Controller().firstSlot) << "tapped again after the undo";
}

TEST_F(BoardTest, UndoneCardComesToRestAtItsBoardPlaceEvenMidFlight) {
    fixture.SetKinds(2);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("shared_six.json")));
    Card* top = CardOf(5);
    ASSERT_TRUE(fixture.Tap(top));
    // Short enough to catch the card in flight, so the undo has to take over from a position and
    // scale that are neither the board's nor the tray's.
    fixture.Advance(0.05);
    Undo();
    fixture.Advance(0.5);
    EXPECT_EQ(top->Object().Parent(), &fixture.Board().Object());
    EXPECT_EQ(top->Object().LocalPosition(), (engine::Vec2{0, 110}));
    EXPECT_EQ(top->Object().rect.localScale, (engine::Vec2{1, 1}));
    EXPECT_EQ(fixture.TraySize(), 0u);
}

// Kinds come in triples, so three cards are all of one kind and the third tap both empties the
// board and clears the tray. The result is checked with no time advanced, which means the tap
// itself must settle it.
TEST_F(BoardTest, TheLastCardOffTheBoardEndsTheLevelOnceAfterTheTrayHasIt) {
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("three_free.json")));
    for (int id = 0; id < 2; ++id)
        ASSERT_TRUE(fixture.Tap(CardOf(id)));
    EXPECT_FALSE(fixture.Controller().isLevelEnd);
    ASSERT_TRUE(fixture.Tap(CardOf(2)));
    EXPECT_TRUE(fixture.Controller().isLevelEnd);
    EXPECT_EQ(fixture.Rules().GetEnd(), rules::End::Won);
    EXPECT_EQ(fixture.TraySize(), 0u) << "the third card cleared the triple as it was handed over";
    // The tray of the rules is already empty, while the three cards are still held here.
    EXPECT_EQ(fixture.Controller().tempCard.size(), 3u);
    // Long enough for later steps of the ending to run, any of which could report the end a second
    // time.
    fixture.Advance(2.0);
    const std::vector<std::string> events = fixture.game.fake.analytics.EventNames();
    EXPECT_EQ(std::count(events.begin(), events.end(), "level_end"), 1);
}

TEST_F(BoardTest, ALostBoardIgnoresTapsUntilARevivePlaysOn) {
    fixture.SetKinds(7);
    ASSERT_TRUE(fixture.OpenFlat(21));
    fixture.AdReady();
    // 21 cards of seven kinds are one triple each. One card of each kind fills the seven places
    // without a match, which loses the level and leaves 14 on the board.
    for (Type kind : fixture.KindsOnBoard())
        ASSERT_TRUE(fixture.TapKind(kind));
    ASSERT_EQ(fixture.Rules().GetEnd(), rules::End::Lost);
    const int onBoard = fixture.Rules().GetBoard().CardsOnBoard();
    Card* card = fixture.FreeCards().front();
    EXPECT_TRUE(fixture.Tap(card)) << "the button still takes the press";
    // The press reaches the button, but the rules refuse the move, so neither the board nor the
    // tray changes.
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), onBoard);
    EXPECT_EQ(fixture.TraySize(), 7u);

    fixture.Advance(2.0);
    ASSERT_TRUE(fixture.Controller().view->revivePopup->Object().ActiveSelf());
    fixture.Controller().ButtonRevive();
    fixture.WatchAd();
    // The tray is emptied by the watched ad, not by the press on the revive button alone.
    EXPECT_EQ(fixture.TraySize(), 0u);
    fixture.Advance(0.5);
    ASSERT_TRUE(fixture.Tap(card));
    // The seven tray cards are back on the board and the tapped one has left it: 14 + 7 - 1 = 20.
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), onBoard + 7 - 1);
    EXPECT_EQ(fixture.TraySize(), 1u);
}

TEST_F(BoardTest, ATapOnACardAlreadyInTheTrayChangesNothing) {
    ASSERT_TRUE(fixture.OpenFlat(9));
    Card* card = CardOf(4);
    ASSERT_TRUE(fixture.Tap(card));
    fixture.Advance(0.05);
    // The result of `Tap` is left unchecked here and below, because what counts is that the tray
    // keeps one card and the board eight.
    fixture.Tap(card);  // still flying
    fixture.Advance(0.5);
    fixture.Tap(card);  // resting in the tray
    EXPECT_EQ(fixture.TraySize(), 1u);
    EXPECT_EQ(fixture.Rules().GetBoard().FreeCards().size(), 8u);
    EXPECT_EQ(fixture.Rules().GetBoard().CardsOnBoard(), 8);
}

TEST_F(BoardTest, TwoLoadsOfOneLevelDealTheSameCountsInADifferentOrder) {
    fixture.SetKinds(5);
    ASSERT_TRUE(fixture.OpenFlat(42));
    std::vector<std::vector<Type>> deals;
    for (int load = 0; load < 2; ++load) {
        if (load > 0) {
            fixture.Controller().view->ReLoadScene();
            // The reload needs frames to run before the new scene's board can be read; `Board()`
            // is then asked again, so no card of the old scene is used.
            fixture.game.driver.Frames(2);
        }
        std::vector<Type> kinds;
        for (const Card* card : fixture.Board().map)
            kinds.push_back(card->Type);
        deals.push_back(kinds);
    }
    // 42 cards are 14 triples. Two passes over five kinds use ten, and the other four go to the
    // first four kinds: 9, 9, 9, 9 and 6.
    const std::map<Type, int> expected{
        {Type::Apple, 9}, {Type::Dango, 9}, {Type::Carrot, 9}, {Type::Moon, 9}, {Type::Star, 6}};
    EXPECT_EQ(CountKinds(deals[0]), expected);
    EXPECT_EQ(CountKinds(deals[1]), expected);
    // With equal counts, unequal lists can only mean a different order.
    EXPECT_NE(deals[0], deals[1]);
}

}  // namespace
}  // namespace game

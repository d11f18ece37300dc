/*
 * Plays scripted moves through a whole game and checks the events, refusals, score and state that
 * come back. Time is passed in with every move or advance, so timed rules such as the score step,
 * the combo timeline and the holds run without a real clock, and times must not go back. Most
 * piles are flat, with all cards free, and deals come in triples, so a card's number tells its
 * kind; columns are used where covering matters. The game mode is part of many cases, since it
 * decides how boosters are paid for and which moves are allowed.
 */
#include "rules/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "rules/deal.h"
#include "rules/piles.h"

namespace rules {
namespace {

// Kinds in triples: 0,0,0,1,1,1,... for `triples` triples.
std::vector<int> Triples(int triples) {
    // Card c gets kind c / 3, so tapping cards 0, 3, 6 and so on fills the tray with different
    // kinds, while 3t, 3t+1 and 3t+2 clear a triple.
    std::vector<int> kinds;
    for (int t = 0; t < triples; ++t)
        kinds.insert(kinds.end(), 3, t);
    return kinds;
}

// A game on a pile it owns, with the deal given.
struct Play {
    Pile pile;
    std::unique_ptr<Game> game;

    // The game is made in the body, from the member pile, because the parameter has been moved
    // from by then. The fixed seed 1 matters too: the lesson test replays the same stream from it.
    Play(Pile p, std::vector<int> kinds, LevelSetup setup = {}) : pile(std::move(p)) {
        game = std::make_unique<Game>(pile, setup, std::move(kinds), Seed::FromNumber(1));
    }
    // The defaults are fillers for the fields a kind of move does not use: a booster has no card
    // and a tap has no booster.
    Game::Outcome Do(MoveKind kind, double time, int card = -1, Booster b = Booster::remove) {
        return game->Apply({time, kind, card, b});
    }
    Game::Outcome Tap(int card, double time) { return Do(MoveKind::Tap, time, card); }
    Game::Outcome Boost(Booster b, double time) { return Do(MoveKind::Booster, time, -1, b); }
    std::vector<int> TrayKinds() const {
        const auto k = game->GetTray().Kinds();
        return {k.begin(), k.end()};
    }
};

std::vector<EventKind> Kinds(std::span<const Event> events) {
    std::vector<EventKind> kinds;
    for (const Event& e : events)
        kinds.push_back(e.kind);
    return kinds;
}

TEST(RulesGameTest, ATripleScoresAFlightAndAShrinkAfterItsTap) {
    Play p(FlatPile(6), Triples(2));
    p.Tap(0, 0.0);
    p.Tap(3, 0.1);
    const Game::Outcome pair = p.Tap(1, 0.2);
    // The tray groups equal kinds, so the second 0 goes in at slot 1 and pushes the 1 back,
    // although the 1 was tapped first.
    ASSERT_EQ(Kinds(pair.events), (std::vector<EventKind>{EventKind::CardToTray}));
    EXPECT_EQ(pair.events[0].slot, 1) << "after the other 0, before the 1";
    const Game::Outcome third = p.Tap(2, 1.0);
    ASSERT_EQ(Kinds(third.events),
              (std::vector<EventKind>{EventKind::CardToTray, EventKind::TripleCleared}));
    // The pair names the two cards that were already in the tray; the card just tapped is not part
    // of it and lands in slot 2.
    EXPECT_EQ(third.events[1].pair, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(third.events[1].slot, 2);
    EXPECT_EQ(p.TrayKinds(), (std::vector<int>{1}));
    // The clear shows at once in the tray, but its points wait half a second: tapped at 1.0,
    // scored at 1.5. The combo level rises in that same step, after the points, so this first
    // triple still scores 3 and the next one gains.
    EXPECT_TRUE(p.game->Advance(1.49).empty());
    EXPECT_EQ(p.game->Score(), 0);
    const std::span<const Event> step = p.game->Advance(1.5);
    ASSERT_EQ(Kinds(step),
              (std::vector<EventKind>{EventKind::ScoreAdded, EventKind::ComboReached}));
    EXPECT_EQ(step[0].value, 3);
    EXPECT_EQ(step[0].time, 1.5);
    EXPECT_EQ(step[1].value, 2);
    EXPECT_EQ(p.game->ComboLevel(), 2);
}

// Clears at the given times (the third card of each triple); the points each scored.
struct ChainCase {
    const char* what;
    std::vector<double> clears;
    std::vector<int> points;
    // A popup over the timeline from and to, or a tutorial shuffle at, when not negative.
    double holdFrom = -1;
    double holdTo = -1;
    double shuffleAt = -1;
};

TEST(RulesGameTest, ComboChainsAndTheirTimeline) {
    // A clear scores half a second after its last tap, and the timeline starts at that step. A
    // clear at 0 scores at 0.5 and its 8 s end at 8.5: one at 7.9 scores at 8.4 and chains for 6,
    // one at 8 scores at 8.5 and is too late. The popup from 1 to 5 moves the end to 12.5, so a
    // clear at 11.5, scored at 12, still chains.
    const ChainCase cases[] = {
        {"a quick chain", {0, 1, 2, 3, 4}, {3, 6, 9, 12, 12}},
        {"the 8 s timeline runs out", {0, 9}, {3, 3}},
        {"a clear as it runs out starts anew", {0, 8}, {3, 3}},
        {"a clear just before it runs out", {0, 7.9}, {3, 6}},
        {"the second timeline lasts 7 s", {0, 7, 14.5}, {3, 6, 3}},
        {"and the third 5 s", {0, 1, 2, 6.9}, {3, 6, 9, 12}},
        {"a popup holds it", {0, 11.5}, {3, 6}, 1.0, 5.0},
        {"a booster holds it for 0.3 s", {0, 8.2}, {3, 6}, -1, -1, 2.0},
        {"without it the same clear is late", {0, 8.2}, {3, 3}},
    };
    for (const ChainCase& c : cases) {
        LevelSetup setup;
        // The tutorial lets the shuffle go without stock and lets three taps share one time, which
        // the least gap could refuse in other modes.
        setup.mode = GameMode::Tutorial;
        Play p(FlatPile(30), Triples(10), setup);
        std::vector<int> points;
        int card = 0;
        // Advances to t before the move and gathers the points that fell due on the way, as they
        // come from the passing of time and not from the move made at t.
        const auto move = [&](double t, auto&& apply) {
            for (const Event& e : p.game->Advance(t)) {
                if (e.kind == EventKind::ScoreAdded)
                    points.push_back(e.value);
            }
            apply();
        };
        std::vector<Move> extra;
        if (c.holdFrom >= 0) {
            extra.push_back({c.holdFrom, MoveKind::Hold});
            extra.push_back({c.holdTo, MoveKind::Release});
        }
        if (c.shuffleAt >= 0)
            extra.push_back({c.shuffleAt, MoveKind::Booster, -1, Booster::shuffle});
        // The extra moves are in time order, and those due by t go in before the clear at t, so
        // that time runs forward.
        size_t next = 0;
        for (double t : c.clears) {
            while (next < extra.size() && extra[next].time <= t)
                move(extra[next].time, [&] { ASSERT_TRUE(p.game->Apply(extra[next++]).Ok()); });
            // The shuffle deals the board anew: tap three cards of one kind.
            const int kind = p.game->GetBoard().KindOf(card);
            // Whole triples leave the board and a shuffle only swaps kinds among the cards left,
            // so three or more cards of this kind remain, all free on a flat pile. They are listed
            // before the first tap because taps change the free list.
            std::vector<int> same;
            for (int id : p.game->GetBoard().FreeCards()) {
                if (p.game->GetBoard().KindOf(id) == kind)
                    same.push_back(id);
            }
            ASSERT_GE(same.size(), 3u);
            move(t, [&] {
                for (int i = 0; i < 3; ++i)
                    ASSERT_TRUE(p.Tap(same[size_t(i)], t).Ok());
            });
            // Moves on to the lowest card still on the board, whose kind the next clear uses; the
            // bound stops the search once all 30 are gone.
            while (card < 30 && !p.game->GetBoard().OnBoard(card))
                ++card;
        }
        // The last clear scores half a second after the last move, beyond the final advance, so
        // its points come from settling.
        for (const Event& e : p.game->Settle()) {
            if (e.kind == EventKind::ScoreAdded)
                points.push_back(e.value);
        }
        EXPECT_EQ(points, c.points) << c.what;
    }
}

TEST(RulesGameTest, TheComboCountersOfAChain) {
    Play p(FlatPile(15), Triples(5));
    for (int t = 0; t < 5; ++t) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(p.Tap(3 * t + i, t + 0.1 * i).Ok());
    }
    p.game->Settle();
    const Figures f = p.game->GetFigures();
    EXPECT_EQ(f.end, End::Won);
    EXPECT_EQ(f.score, 3 + 6 + 9 + 12 + 12);
    // The counters tell the level reached after a clear, not the factor it scored with. Five
    // clears score at 1, 2, 3, 4 and 4 times 3, but reach levels 2, 3, 4, 4 and 4, hence one, one
    // and three.
    EXPECT_EQ(f.x2, 1);
    EXPECT_EQ(f.x3, 1);
    EXPECT_EQ(f.x4, 3);
    EXPECT_EQ(f.comboPeak, 4);
    // 42 of 90 on a level of 15 cards: past 36, short of 53.
    EXPECT_EQ(f.stars, StarLevel::two);
}

TEST(RulesGameTest, AFullTrayLosesUnlessTheMoveClears) {
    // Kinds 0..5 once each after a pair of 6: [6 6 0 1 2 3] then a seventh card.
    const std::vector<int> kinds = {6, 6, 0, 1, 2, 3, 4, 6, 5, 5, 5, 4, 4, 0, 0, 1, 1, 2, 2, 3, 3};
    for (const bool clears : {false, true}) {
        Play p(FlatPile(21), kinds);
        for (int card = 0; card < 6; ++card)
            ASSERT_TRUE(p.Tap(card, 0.1 * card).Ok());
        // Card 6 is of kind 4 and fills the seventh place with no triple. Card 7 is the third 6,
        // so it clears and leaves 0, 1, 2 and 3: the clear counts before the full tray does.
        const Game::Outcome last = p.Tap(clears ? 7 : 6, 1.0);
        EXPECT_EQ(p.game->GetEnd(), clears ? End::Playing : End::Lost);
        EXPECT_EQ(last.events.back().kind, clears ? EventKind::TripleCleared : EventKind::Lost);
        EXPECT_EQ(p.game->GetTray().Size(), clears ? 4 : 7);
        EXPECT_EQ(p.Tap(8, 2.0).refusal, clears ? Refusal::None : Refusal::LevelOver);
    }
}

TEST(RulesGameTest, TheExtraSlotLosesOnlyAtEight) {
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    Play p(FlatPile(24), Triples(8), setup);
    ASSERT_TRUE(p.Boost(Booster::slot, 0.0).Ok());
    EXPECT_EQ(p.game->GetTray().Capacity(), 8);
    // Seven different kinds would lose in a tray of seven; here they leave one place, and card 21,
    // of an eighth kind, takes it.
    for (int t = 0; t < 7; ++t)
        ASSERT_TRUE(p.Tap(3 * t, 1.0 + t).Ok());
    EXPECT_FALSE(p.game->Over());
    p.Tap(21, 9.0);
    EXPECT_EQ(p.game->GetEnd(), End::Lost);
    EXPECT_EQ(p.game->Used()[size_t(Booster::slot)], 1);
}

TEST(RulesGameTest, ARankedRunThatOwnsTheSlotStartsWithEight) {
    LevelSetup setup;
    setup.mode = GameMode::Rank;
    // The stock is indexed by booster, with the slot last. Owning it widens the tray from the
    // start without a move, so a grant later finds it already applied.
    setup.stock = {0, 0, 0, 2};
    Play p(FlatPile(6), Triples(2), setup);
    EXPECT_EQ(p.game->GetTray().Capacity(), 8);
    EXPECT_EQ(p.Do(MoveKind::Grant, 0, -1, Booster::slot).refusal, Refusal::SlotUsed);
}

TEST(RulesGameTest, EachModePaysForABoosterItsOwnWay) {
    struct Case {
        GameMode mode;
        int stock;
        Refusal refusal;
        int stockAfter;
    };
    // In adventure the stock is a count, and a use takes one off: 3 becomes 2. In a ranked run it
    // acts as a state: 1 can be used and then becomes 2, and 2 is refused like 0. The tutorial
    // asks for no stock and leaves it at 0.
    const Case cases[] = {
        {GameMode::Tutorial, 0, Refusal::None, 0},  {GameMode::Adventure, 0, Refusal::NoStock, 0},
        {GameMode::Adventure, 3, Refusal::None, 2}, {GameMode::Rank, 0, Refusal::NoStock, 0},
        {GameMode::Rank, 1, Refusal::None, 2},      {GameMode::Rank, 2, Refusal::NoStock, 2},
    };
    for (const Case& c : cases) {
        for (const Booster b : {Booster::remove, Booster::undo, Booster::shuffle}) {
            LevelSetup setup;
            setup.mode = c.mode;
            setup.stock = {c.stock, c.stock, c.stock, 0};
            Play p(FlatPile(6), Triples(2), setup);
            // One card in the tray gives remove and undo something to act on, so that a refusal
            // can come from the stock alone.
            p.Tap(0, 0.0);
            EXPECT_EQ(p.Boost(b, 1.0).refusal, c.refusal) << int(c.mode) << " " << int(b);
            EXPECT_EQ(p.game->GetStock()[size_t(b)], c.stockAfter);
            EXPECT_EQ(p.game->Used()[size_t(b)], c.refusal == Refusal::None ? 1 : 0);
        }
    }
}

TEST(RulesGameTest, ARewardedBoosterJoinsTheStockAndTheSlotAppliesAtOnce) {
    for (const GameMode mode : {GameMode::Adventure, GameMode::Rank}) {
        LevelSetup setup;
        setup.mode = mode;
        Play p(FlatPile(6), Triples(2), setup);
        ASSERT_TRUE(p.Do(MoveKind::Grant, 0.0, -1, Booster::undo).Ok());
        EXPECT_EQ(p.game->GetStock()[size_t(Booster::undo)], 1);
        // The slot takes effect with the grant itself, so its stock stays 0 and a second grant has
        // nothing to add.
        ASSERT_TRUE(p.Do(MoveKind::Grant, 0.5, -1, Booster::slot).Ok());
        EXPECT_EQ(p.game->GetTray().Capacity(), 8);
        EXPECT_EQ(p.game->GetStock()[size_t(Booster::slot)], 0);
        EXPECT_EQ(p.Do(MoveKind::Grant, 1.0, -1, Booster::slot).refusal, Refusal::SlotUsed);
    }
    LevelSetup tutorial;
    tutorial.mode = GameMode::Tutorial;
    Play t(FlatPile(6), Triples(2), tutorial);
    EXPECT_EQ(t.Do(MoveKind::Grant, 0.0, -1, Booster::undo).refusal, Refusal::NotInThisMode);
}

TEST(RulesGameTest, RemoveSendsTheFrontOfTheTrayToTheReturnSlotsOfTheMode) {
    struct Case {
        GameMode mode;
        std::vector<int> firstSlots;
    };
    for (const Case& c : {Case{GameMode::Adventure, {0, 3, 0}}, Case{GameMode::Rank, {0, 0, 0}}}) {
        LevelSetup setup;
        setup.mode = c.mode;
        setup.stock = {c.mode == GameMode::Rank ? 1 : 9, 0, 0, 0};
        Play p(FlatPile(12), Triples(4), setup);
        // Tray of four kinds: cards 0, 3, 6, 9.
        for (int card : {0, 3, 6, 9})
            ASSERT_TRUE(p.Tap(card, 0.1 * card).Ok());
        std::vector<int> firsts;
        std::vector<int> returned;
        // In adventure the tray shrinks from round to round: the first remove sends back 0, 3 and
        // 6 and leaves 9; 6 is tapped again, so the second sends 9 and 6; after another tap of 6
        // the third sends 6 alone. The first slots go 0, 3, 0, so slot 0 is used again though card
        // 0 still lies there.
        for (int round = 0; round < 3; ++round) {
            const Game::Outcome o = p.Boost(Booster::remove, 1.0 + round);
            if (!o.Ok())
                break;
            bool first = true;
            for (const Event& e : o.events) {
                if (e.kind != EventKind::CardReturned)
                    continue;
                if (first)
                    firsts.push_back(e.slot);
                first = false;
                returned.push_back(e.card);
            }
            if (round == 0) {
                EXPECT_EQ(p.TrayKinds(), (std::vector<int>{3}));
            }
            // Puts a card back in the tray so that the next remove has one to send, and a refusal
            // in the ranked run is not for an empty tray.
            p.Tap(returned.back(), 1.5 + round);
        }
        if (c.mode == GameMode::Adventure) {
            EXPECT_EQ(firsts, c.firstSlots);
            EXPECT_EQ(returned, (std::vector<int>{0, 3, 6, 9, 6, 6}));
        } else {
            EXPECT_EQ(firsts, (std::vector<int>{0}));
            EXPECT_EQ(p.Boost(Booster::remove, 9.0).refusal, Refusal::NoStock) << "once a run";
        }
    }
}

TEST(RulesGameTest, UndoPutsTheLastTapBackAndCoversWhatItFreed) {
    // Column of three: 2 on 1 on 0. A tap of 2 frees 1; undo covers 1 again.
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    Play p(ColumnsPile({3, 3}), {0, 1, 2, 0, 1, 2}, setup);
    ASSERT_TRUE(p.Tap(2, 0.0).Ok());
    EXPECT_TRUE(p.game->GetBoard().IsFree(1));
    const Game::Outcome undo = p.Boost(Booster::undo, 1.0);
    ASSERT_TRUE(undo.Ok());
    // Looks for the event anywhere in the list, since its place among the others is not part of
    // the rule.
    EXPECT_NE(std::find_if(
                  undo.events.begin(), undo.events.end(),
                  [](const Event& e) { return e.kind == EventKind::CardBlocked && e.card == 1; }),
              undo.events.end());
    // Undo gives the card its old place, where it covers 1 again; a card sent back by remove would
    // lie on nothing.
    EXPECT_TRUE(p.game->GetBoard().IsFree(2));
    EXPECT_FALSE(p.game->GetBoard().IsFree(1));
    EXPECT_EQ(p.game->GetBoard().Covering(1), 1);
    EXPECT_TRUE(p.game->GetTray().Empty());
    EXPECT_EQ(p.Boost(Booster::undo, 1.5).refusal, Refusal::NothingToUndo) << "only once";
    ASSERT_TRUE(p.Tap(2, 2.0).Ok());
    EXPECT_TRUE(p.game->GetBoard().IsFree(1)) << "the tap frees it again";
    // A shuffle in between keeps the undo; a remove ends it.
    ASSERT_TRUE(p.Boost(Booster::shuffle, 3.0).Ok());
    EXPECT_TRUE(p.game->CanUndo());
    // The remove sends the tapped card to a return slot, so the last tap can no longer be
    // reversed.
    ASSERT_TRUE(p.Boost(Booster::remove, 4.0).Ok());
    EXPECT_EQ(p.Boost(Booster::undo, 5.0).refusal, Refusal::NothingToUndo);
}

TEST(RulesGameTest, ATapThatClearsCannotBeUndone) {
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    Play p(FlatPile(6), Triples(2), setup);
    // Card 3 is of another kind and stays in the tray after the triple goes. The refused undo
    // shows that it does not reach back to this earlier tap, and the first remove still has a card
    // to take.
    p.Tap(3, 0.0);
    p.Tap(0, 0.1);
    p.Tap(1, 0.2);
    p.Tap(2, 0.3);
    EXPECT_EQ(p.Boost(Booster::undo, 1.0).refusal, Refusal::NothingToUndo);
    EXPECT_EQ(p.Boost(Booster::remove, 1.0).refusal, Refusal::None);
    EXPECT_EQ(p.Boost(Booster::remove, 1.1).refusal, Refusal::EmptyTray);
    EXPECT_EQ(p.game->Used()[size_t(Booster::remove)], 1) << "an empty tray costs nothing";
}

TEST(RulesGameTest, ReviveSendsAFullTrayBackOnceAndOnlyInAdventure) {
    for (const GameMode mode : {GameMode::Adventure, GameMode::Rank, GameMode::Tutorial}) {
        LevelSetup setup;
        setup.mode = mode;
        Play p(FlatPile(24), Triples(8), setup);
        // Seven cards of seven kinds fill the tray without a triple, which loses in all three
        // modes, so the modes differ only in how they answer the revive.
        for (int t = 0; t < 7; ++t)
            p.Tap(3 * t, 0.1 * t);
        ASSERT_EQ(p.game->GetEnd(), End::Lost);
        const Game::Outcome revive = p.Do(MoveKind::Revive, 2.0);
        if (mode != GameMode::Adventure) {
            EXPECT_EQ(revive.refusal, Refusal::NotInThisMode);
            continue;
        }
        ASSERT_TRUE(revive.Ok());
        EXPECT_EQ(std::count_if(revive.events.begin(), revive.events.end(),
                                [](const Event& e) { return e.kind == EventKind::CardReturned; }),
                  7);
        EXPECT_TRUE(p.game->GetTray().Empty());
        // The revive is counted as removes of up to three cards, so seven cards make three uses.
        EXPECT_EQ(p.game->Used()[size_t(Booster::remove)], 3) << "3 + 3 + 1 cards";
        EXPECT_EQ(p.game->GetEnd(), End::Playing);
        EXPECT_EQ(p.Do(MoveKind::Revive, 2.5).refusal, Refusal::NotLost);
        // The second card of each of the seven kinds fills the tray again. The level has to be
        // lost once more, or the refusal would be NotLost and the limit of one revive would go
        // untested.
        for (int t = 0; t < 7; ++t)
            p.Tap(3 * t + 1, 3.0 + 0.1 * t);
        ASSERT_EQ(p.game->GetEnd(), End::Lost);
        EXPECT_EQ(p.Do(MoveKind::Revive, 5.0).refusal, Refusal::RevivedBefore);
    }
}

TEST(RulesGameTest, TheLessonDealsItsCardsThreeKinds) {
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    setup.kinds = 3;
    // Cards 5, 8 and 11 all of kind 0 at first.
    std::vector<int> kinds = {1, 1, 1, 2, 2, 0, 2, 3, 0, 3, 3, 0};
    Play p(FlatPile(12), kinds, setup);
    ASSERT_TRUE(p.Do(MoveKind::Lesson, 0.0).Ok());
    const Board& b = p.game->GetBoard();
    EXPECT_NE(b.KindOf(5), b.KindOf(8));
    EXPECT_NE(b.KindOf(5), b.KindOf(11));
    EXPECT_NE(b.KindOf(8), b.KindOf(11));
    // Comparing sorted lists shows that the lesson only moves kinds between cards: the counts stay
    // as dealt, so every triple can still be completed.
    std::vector<int> sorted = b.Kinds();
    std::sort(sorted.begin(), sorted.end());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(sorted, kinds);
    LevelSetup adventure;
    Play a(FlatPile(12), kinds, adventure);
    EXPECT_EQ(a.Do(MoveKind::Lesson, 0.0).refusal, Refusal::NotInThisMode);
}

TEST(RulesGameTest, TheLessonTellsHowOftenItDealtAnew) {
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    setup.kinds = 3;
    const std::vector<int> same = {1, 1, 1, 2, 2, 0, 2, 3, 0, 3, 3, 0};
    Play p(FlatPile(12), same, setup);
    const Game::Outcome lesson = p.Do(MoveKind::Lesson, 0.0);
    ASSERT_EQ(Kinds(lesson.events), (std::vector<EventKind>{EventKind::Shuffled}));
    // The event's value is how many times the board was dealt before cards 5, 8 and 11 had three
    // different kinds.
    const int times = lesson.events[0].value;
    ASSERT_GE(times, 1);
    // The same stream dealt as often gives the same board.
    Board board(p.pile, same);
    // Play seeds its game with 1, and a game given its kinds has drawn nothing before the lesson.
    // Shuffling a fresh board as often from the same seed must therefore match; a draw added
    // before the lesson would break this.
    Random random(Seed::FromNumber(1));
    for (int i = 0; i < times; ++i)
        board.Shuffle(random);
    EXPECT_EQ(board.Kinds(), p.game->GetBoard().Kinds());
    EXPECT_EQ(p.Boost(Booster::shuffle, 1.0).events[1].value, 1);

    // Cards already apart are not dealt anew.
    Play apart(FlatPile(12), {1, 1, 1, 2, 2, 0, 2, 3, 1, 3, 3, 2}, setup);
    // Cards 5, 8 and 11 hold kinds 0, 1 and 2 here, so the lesson is accepted but yields no event.
    EXPECT_TRUE(apart.Do(MoveKind::Lesson, 0.0).events.empty());
}

TEST(RulesGameTest, NextDueIsTheFirstTimedRuleToAct) {
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    Play p(FlatPile(9), Triples(3), setup);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 0.3) << "the level opens under a booster's hold";
    p.game->Advance(0.3);
    EXPECT_EQ(p.game->NextDue(), Timeline::kNever);
    for (int card = 0; card < 3; ++card)
        p.Tap(card, 1.0);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 1.5) << "the score step";
    p.game->Advance(1.5);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 9.5) << "the timeline of combo level 2";
    // A hold stops the timeline with 7.5 s left at 2.0, so nothing is due until the release; from
    // 4.0 the same 7.5 s run to 11.5. The shuffle at 5.0 adds its 0.3 s in the same way and moves
    // the end to 11.8.
    p.Do(MoveKind::Hold, 2.0);
    EXPECT_EQ(p.game->NextDue(), Timeline::kNever);
    p.Do(MoveKind::Release, 4.0);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 11.5);
    p.Boost(Booster::shuffle, 5.0);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 5.3) << "the booster's hold ends first";
    p.game->Advance(5.3);
    EXPECT_DOUBLE_EQ(p.game->NextDue(), 11.8);
    p.game->Advance(11.8);
    EXPECT_EQ(p.game->ComboLevel(), 1);
    EXPECT_EQ(p.game->NextDue(), Timeline::kNever);
}

TEST(RulesGameTest, ATapSoonerThanTheLeastGapAfterTheLastTakenIsRefusedOutsideTheTutorial) {
    // 1/60 s frames summed as the frame clock sums them.
    float frames = 0;
    for (int i = 0; i < 3; ++i)
        frames += 1.0f / 60.0f;
    struct Case {
        const char* what;
        GameMode mode;
        double gap;
        std::vector<double> taps;
        std::vector<Refusal> refusals;
    };
    // The gap is measured from the last tap taken, not the last tried: after 1.0 the tap at 1.03
    // is refused, yet 1.06 is taken, being 0.06 after 1.0, and 1.09 is refused for coming 0.03
    // after 1.06.
    const Case cases[] = {
        {"a tap 0.04 s later",
         GameMode::Adventure,
         0.05,
         {1.0, 1.04},
         {Refusal::None, Refusal::TooFast}},
        {"a tap the gap later",
         GameMode::Adventure,
         0.05,
         {1.0, 1.05},
         {Refusal::None, Refusal::None}},
        {"three frames later",
         GameMode::Rank,
         0.05,
         {0.0, double(frames)},
         {Refusal::None, Refusal::None}},
        {"in a ranked run", GameMode::Rank, 0.05, {2.0, 2.01}, {Refusal::None, Refusal::TooFast}},
        {"from the last tap taken",
         GameMode::Adventure,
         0.05,
         {1.0, 1.03, 1.06, 1.09},
         {Refusal::None, Refusal::TooFast, Refusal::None, Refusal::TooFast}},
        {"the tutorial's lesson",
         GameMode::Tutorial,
         0.05,
         {1.0, 1.0, 1.0},
         {Refusal::None, Refusal::None, Refusal::None}},
        {"no least gap", GameMode::Adventure, 0.0, {1.0, 1.0}, {Refusal::None, Refusal::None}},
    };
    for (const Case& c : cases) {
        LevelSetup setup;
        setup.mode = c.mode;
        setup.tuning.minTapGap = c.gap;
        Play p(FlatPile(12), Triples(4), setup);
        for (size_t i = 0; i < c.taps.size(); ++i) {
            const int trayBefore = p.game->GetTray().Size();
            // Each tap goes to a card of a new kind, so no triple clears and the tray's size
            // changes only when a tap is taken.
            const Game::Outcome o = p.Tap(3 * int(i), c.taps[i]);
            EXPECT_EQ(o.refusal, c.refusals[i]) << c.what << ", tap " << i;
            if (!o.Ok()) {
                EXPECT_EQ(p.game->GetTray().Size(), trayBefore) << c.what;
                EXPECT_TRUE(p.game->GetBoard().OnBoard(3 * int(i))) << c.what;
            }
        }
    }
    // Boosters are no taps: one right after a tap is taken, and the next tap still waits.
    LevelSetup setup;
    setup.stock = {1, 0, 0, 0};
    Play p(FlatPile(12), Triples(4), setup);
    ASSERT_TRUE(p.Tap(0, 1.0).Ok());
    EXPECT_TRUE(p.Boost(Booster::remove, 1.01).Ok());
    // The remove at 1.01 emptied the tray but did not reset the wait: this tap comes 0.02 after
    // the one at 1.0.
    EXPECT_EQ(p.Tap(3, 1.02).refusal, Refusal::TooFast);
}

TEST(RulesGameTest, RefusedMovesChangeNothing) {
    Play p(ColumnsPile({3, 3}), {0, 1, 2, 0, 1, 2});
    p.Tap(2, 1.0);
    // A copy, so that the comparison below is against the tray as it was before the refused moves.
    const Tray tray = p.game->GetTray();
    // Card 0 still lies under 1. Card 6 is one past the last of six, and card 5 is free, so its
    // first tap is refused for its time alone: 0.5 comes before 1.0.
    EXPECT_EQ(p.Tap(0, 1.5).refusal, Refusal::NotFree);
    EXPECT_EQ(p.Tap(2, 1.5).refusal, Refusal::NotFree) << "already in the tray";
    EXPECT_EQ(p.Tap(6, 1.5).refusal, Refusal::NoSuchCard);
    EXPECT_EQ(p.Tap(-1, 1.5).refusal, Refusal::NoSuchCard);
    EXPECT_EQ(p.Tap(5, 0.5).refusal, Refusal::TimeGoesBack);
    EXPECT_EQ(p.game->GetTray(), tray);
    // The same card goes through at 1.5, so the refusals before it left neither the card nor the
    // time blocked.
    EXPECT_TRUE(p.Tap(5, 1.5).Ok());
}

TEST(RulesGameTest, TheSeedDealsAsTheSolverDeals) {
    const Pile pile = FlatPile(30);
    LevelSetup setup;
    setup.kinds = 4;
    const Game a(pile, setup, Seed::FromNumber(8));
    const Game b(pile, setup, Seed::FromNumber(8));
    // Given a seed and no kinds, the game deals by itself. The deal must be the first draw from
    // the stream, or a plain generator with the same number would not give the same kinds.
    Random random(8);
    EXPECT_EQ(a.GetBoard().Kinds(), DealKinds(30, 4, random));
    EXPECT_EQ(a.GetBoard().Kinds(), b.GetBoard().Kinds());
    EXPECT_NE(Game(pile, setup, Seed::FromNumber(9)).GetBoard().Kinds(), a.GetBoard().Kinds());
}

}  // namespace
}  // namespace rules

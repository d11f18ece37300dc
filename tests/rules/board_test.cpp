/*
 * Checks that a board built on a pile keeps its free cards, cover counts and kinds in step while
 * cards are taken, untaken, returned to a slot or shuffled. A take lowers the count of the cards
 * beneath and frees those that reach zero, and the record it gives is what an untake needs to
 * reverse it. The last test hands over piles whose parts disagree and expects a non-empty message.
 */
#include "rules/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "rules/piles.h"

namespace rules {
namespace {

// Card 3 lies on 0 and 1; card 4 lies on 1 and 2; 5 lies on nothing; 0..2 are covered.
Pile Bridge() {
    return Pile({{}, {}, {}, {0, 1}, {1, 2}, {}}, {1, 2, 1, 0, 0, 0}, {3, 4, 5});
}

// Sorted because these cases ask which cards are free; the order of the free list has a test of
// its own.
std::vector<int> SortedFree(const Board& board) {
    std::vector<int> free(board.FreeCards().begin(), board.FreeCards().end());
    std::sort(free.begin(), free.end());
    return free;
}

TEST(RulesBoardTest, ACardIsFreedByTheTapOfTheLastCardOnIt) {
    const Pile pile = Bridge();
    Board board(pile, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(board.FreesIfTaken(3), 1);
    EXPECT_EQ(board.FreesIfTaken(5), 0);
    board.Take(3);
    EXPECT_EQ(SortedFree(board), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(board.Covering(1), 1) << "card 1 still lies under card 4";
    EXPECT_EQ(board.FreesIfTaken(4), 2);
    board.Take(4);
    EXPECT_EQ(SortedFree(board), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(board.CardsOnBoard(), 4);
    for (int card : {0, 1, 2, 5})
        board.Take(card);
    EXPECT_TRUE(board.Empty());
}

TEST(RulesBoardTest, UntakeRestoresTheBoardExactlyFreeOrderIncluded) {
    const Pile pile = Bridge();
    Board board(pile, {0, 0, 0, 1, 1, 1});
    board.Take(5);
    const std::vector<int> before(board.FreeCards().begin(), board.FreeCards().end());
    const Board::Taken taken = board.Take(3);
    // freedFrom is an index into the free list: with 5 gone the list holds 3 and 4, and taking 3
    // leaves 4 and adds 0, so the freed part starts at 1 of 2.
    ASSERT_EQ(board.FreeCards().size() - size_t(taken.freedFrom), 1u);
    EXPECT_EQ(board.FreeCards()[size_t(taken.freedFrom)], 0) << "the cards it freed come last";
    board.Untake(taken);
    EXPECT_EQ(std::vector<int>(board.FreeCards().begin(), board.FreeCards().end()), before);
    EXPECT_EQ(board.Covering(0), 1);
    EXPECT_TRUE(board.OnBoard(3));
}

TEST(RulesBoardTest, AReturnedCardLiesFreeOnNothingAndComesLastInOrder) {
    const Pile pile = Bridge();
    Board board(pile, {0, 0, 0, 1, 1, 1});
    board.Take(3);
    board.Return(3, 4);
    EXPECT_TRUE(board.IsFree(3));
    EXPECT_EQ(board.ReturnSlotOf(3), 4);
    EXPECT_EQ(board.FreesIfTaken(3), 0);
    EXPECT_EQ(board.InBoardOrder(), (std::vector<int>{0, 1, 2, 4, 5, 3}));
    const Board::Taken again = board.Take(3);
    EXPECT_EQ(board.Covering(0), 0) << "its own place was left for good";
    // A returned card covers nothing, so this take frees none and freedFrom equals the length of
    // the list.
    EXPECT_EQ(size_t(again.freedFrom), board.FreeCards().size());
}

TEST(RulesBoardTest, ShuffleKeepsTheKindsOfTheCardsOnTheBoard) {
    const Pile pile = FlatPile(12);
    Board board(pile, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    board.Take(0);
    board.Take(1);
    Random random(3);
    std::map<int, int> counts;
    for (int card : board.InBoardOrder())
        ++counts[board.KindOf(card)];
    // One shuffle may deal the same kinds again by chance, so a change in one of the five rounds
    // is enough.
    bool changed = false;
    for (int round = 0; round < 5; ++round) {
        const std::vector<int> was = board.Kinds();
        board.Shuffle(random);
        changed = changed || board.Kinds() != was;
        std::map<int, int> now;
        for (int card : board.InBoardOrder())
            ++now[board.KindOf(card)];
        EXPECT_EQ(now, counts);
        EXPECT_EQ(board.KindOf(0), 0) << "cards off the board keep their kind";
    }
    EXPECT_TRUE(changed);
}

TEST(RulesPileTest, CheckNamesWhatMakesAPileUnplayable) {
    EXPECT_EQ(Bridge().Check(), "");
    EXPECT_EQ(ColumnsPile({3, 3}).Check(), "");
    // The covers, counts and free list agree here, which leaves the number of cards as the reason
    // to refuse.
    EXPECT_NE(Pile({{}, {}, {}, {0}}, {1, 0, 0, 0}, {1, 2, 3}).Check(), "") << "four cards";
    EXPECT_NE(Pile({{}, {}, {0}}, {2, 0, 0}, {1, 2}).Check(), "") << "count says two";
    EXPECT_NE(Pile({{}, {}, {}}, {0, 0, 0}, {0, 1}).Check(), "") << "a free card not listed";
    EXPECT_NE(Pile({{}, {}, {}}, {0, 0, 0}, {0, 1, 2, 2}).Check(), "") << "listed twice";
    EXPECT_NE(Pile({{5}, {}, {}}, {0, 0, 0}, {0, 1, 2}).Check(), "") << "no card 5";
}

}  // namespace
}  // namespace rules

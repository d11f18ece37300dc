#include "levels/solver.h"

#include <gtest/gtest.h>

#include "levels/greedy.h"

namespace levels {
namespace {

// Cards in columns, each card lying on the one below it; ids go column by column, bottom first.
rules::Pile Columns(const std::vector<int>& heights) {
    std::vector<std::vector<int>> children;
    std::vector<int> parentCount;
    std::vector<int> roots;
    for (int h : heights) {
        const int base = int(parentCount.size());
        for (int i = 0; i < h; ++i) {
            children.push_back(i == 0 ? std::vector<int>{} : std::vector<int>{base + i - 1});
            parentCount.push_back(i == h - 1 ? 0 : 1);
        }
        roots.push_back(base + h - 1);
    }
    return rules::Pile(children, parentCount, roots);
}

TEST(SolverTest, OneColumnNeedsSevenSlotsBecauseTheSeventhCardClearsFirst) {
    // Tapped top first: A B C A B C, then the third A completes a triple in a full tray.
    const rules::Pile board = Columns({9});
    const std::vector<int> kinds = {2, 1, 0, 2, 1, 0, 2, 1, 0};
    EXPECT_EQ(SolveDeal(board, kinds, {6, 1000}).outcome, Outcome::Loss);
    const SolveResult won = SolveDeal(board, kinds, {7, 1000});
    ASSERT_EQ(won.outcome, Outcome::Win);
    EXPECT_TRUE(LineWins(board, kinds, won.line, 7));
    EXPECT_FALSE(LineWins(board, kinds, won.line, 6));
    EXPECT_EQ(SmallestWinningCapacity(board, kinds, 7, 1000).capacity, 7);
    EXPECT_TRUE(SmallestWinningCapacity(board, kinds, 7, 1000).Decided());
    EXPECT_TRUE(PlayGreedy(board, kinds, 7));
}

TEST(SolverTest, FindsTheLineTheGreedyPlayerMisses) {
    // Columns top first: [A A], [A C B], [B C C B]. Greedy opens the deep column and pairs its
    // way into a full tray of four; clearing the A's first wins.
    const rules::Pile board = Columns({2, 3, 4});
    const std::vector<int> kinds = {0, 0, 1, 2, 0, 1, 2, 2, 1};
    EXPECT_FALSE(PlayGreedy(board, kinds, 4));
    const SolveResult r = SolveDeal(board, kinds, {4, 1000});
    ASSERT_EQ(r.outcome, Outcome::Win);
    EXPECT_TRUE(LineWins(board, kinds, r.line, 4));
    EXPECT_EQ(SmallestWinningCapacity(board, kinds, 7, 1000).capacity, 4);
}

TEST(SolverTest, ReportsUnknownWhenTheNodeLimitRunsOut) {
    const rules::Pile board = Columns({3, 3, 3, 3, 3, 3});
    const std::vector<int> kinds = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 0, 2, 3, 4, 5, 0, 1};
    EXPECT_EQ(SolveDeal(board, kinds, {3, 2}).outcome, Outcome::Unknown);
    const SolveResult full = SolveDeal(board, kinds, {3, 1'000'000});
    EXPECT_EQ(full.outcome, Outcome::Loss);
    EXPECT_GT(full.nodes, 2);
}

TEST(SolverTest, TheFewestSlotsKeepAHardDealWhenASmallTrayRunsOutOfStates) {
    // Won with 4 slots; proving that 3 lose takes about 460 states.
    const rules::Pile board = Columns({3, 3, 3, 3, 3, 3});
    const std::vector<int> kinds = {0, 1, 1, 3, 3, 0, 2, 1, 2, 1, 3, 0, 0, 1, 0, 1, 2, 0};
    const CapacitySearch cut = SmallestWinningCapacity(board, kinds, 7, 100);
    EXPECT_EQ(cut.capacity, 4);
    EXPECT_EQ(cut.lowest, 3);
    EXPECT_FALSE(cut.Decided());
    const CapacitySearch full = SmallestWinningCapacity(board, kinds, 7, 1'000'000);
    EXPECT_EQ(full.capacity, 4);
    EXPECT_TRUE(full.Decided());
    EXPECT_GT(full.nodes, 400);
    // A line won under 7 slots needs what it holds at most, plus one.
    const SolveResult line = SolveDeal(board, kinds, {7, 1000});
    ASSERT_EQ(line.outcome, Outcome::Win);
    EXPECT_TRUE(LineWins(board, kinds, line.line, SlotsNeeded(board, kinds, line.line)));
    EXPECT_FALSE(LineWins(board, kinds, line.line, SlotsNeeded(board, kinds, line.line) - 1));
    EXPECT_EQ(SmallestWinningCapacity(board, kinds, 7, 1'000'000, line.line).capacity, 4);
    // No win within the largest tried: decided when every search ended.
    const CapacitySearch none = SmallestWinningCapacity(board, kinds, 3, 1'000'000);
    EXPECT_EQ(none.capacity, 0);
    EXPECT_TRUE(none.Decided());
    EXPECT_FALSE(SmallestWinningCapacity(board, kinds, 3, 100).Decided());
}

TEST(GreedyTest, CompletesThenPairsThenFreesTheMost) {
    const std::vector<FreeCard> free = {{1, 0, 3}, {2, 1, 0}, {3, 2, 1}, {4, 3, 1}};
    EXPECT_EQ(ChooseGreedyCard(free, std::vector<int>{}), 1);
    EXPECT_EQ(ChooseGreedyCard(free, std::vector<int>{2}), 3);
    EXPECT_EQ(ChooseGreedyCard(free, std::vector<int>{2, 1, 1}), 2);
    // Ties go to the card drawn on top.
    EXPECT_EQ(ChooseGreedyCard(free, std::vector<int>{0, 0, 2, 3}), 1);
    EXPECT_EQ(ChooseGreedyCard(std::vector<FreeCard>{{3, 2, 1}, {4, 3, 1}}, std::vector<int>{}), 4);
    EXPECT_EQ(ChooseGreedyCard(std::vector<FreeCard>{}, std::vector<int>{}), -1);
}

TEST(GreedyTest, ReadsTheBoardInPlay) {
    // Card 2 lies on 0 and 1, card 1 on 0; only 2 is free, and tapping it frees 1.
    const rules::Pile pile({{}, {0}, {0, 1}}, {2, 1, 0}, {2});
    rules::Board board(pile, {0, 0, 0});
    rules::Tray tray;
    EXPECT_EQ(ChooseGreedyCard(board, tray), 2);
    tray.Place(2, board.KindOf(2));
    board.Take(2);
    EXPECT_EQ(ChooseGreedyCard(board, tray), 1);
    EXPECT_EQ(board.FreesIfTaken(1), 1);
}

}  // namespace
}  // namespace levels

#include "levels/deal.h"

#include <gtest/gtest.h>

#include <map>

namespace levels {
namespace {

std::map<int, int> Counts(const std::vector<int>& kinds) {
    std::map<int, int> counts;
    for (int k : kinds)
        ++counts[k];
    return counts;
}

TEST(DealTest, PassesOverTheKindsThenOneMoreTripleForTheFirstKinds) {
    struct Case {
        int nodes;
        int kinds;
        std::map<int, int> counts;
    };
    const Case cases[] = {
        {9, 3, {{0, 3}, {1, 3}, {2, 3}}},
        {21, 2, {{0, 12}, {1, 9}}},
        {12, 5, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
        {30, 4, {{0, 9}, {1, 9}, {2, 6}, {3, 6}}},
        {3, 15, {{0, 3}}},
    };
    for (const Case& c : cases) {
        const std::vector<int> inOrder = DealKindsInOrder(c.nodes, c.kinds);
        EXPECT_EQ(Counts(inOrder), c.counts) << c.nodes << " cards, " << c.kinds << " kinds";
        engine::Random random(5);
        EXPECT_EQ(Counts(DealKinds(c.nodes, c.kinds, random)), c.counts);
    }
    // Passes come first: 21 cards of 2 kinds are 0,0,0,1,1,1, twice more, then 0,0,0.
    const std::vector<int> order = DealKindsInOrder(21, 2);
    EXPECT_EQ(order,
              (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}));
}

TEST(DealTest, ShufflesByOneKeyPerCardFromTheGivenSource) {
    engine::Random a(42);
    engine::Random b(42);
    const std::vector<int> first = DealKinds(60, 7, a);
    EXPECT_EQ(first, DealKinds(60, 7, b));
    // The same ordering the board gets when it orders the unshuffled list by keys itself.
    engine::Random c(42);
    std::vector<int> byHand = DealKindsInOrder(60, 7);
    c.OrderByKeys(byHand);
    EXPECT_EQ(first, byHand);
    // Two loads of one level differ in order but not in counts.
    const std::vector<int> second = DealKinds(60, 7, a);
    EXPECT_NE(first, second);
    EXPECT_EQ(Counts(first), Counts(second));
}

}  // namespace
}  // namespace levels

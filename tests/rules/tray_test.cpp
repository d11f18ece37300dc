/*
 * Checks the tray's one rule from several sides: a card joins its own kind, and the third alike
 * clears. Place returns a Placement that says where the card went and what cleared, and Unplace
 * needs that same record to undo it. The removal tests also check that the counts per kind stay in
 * step with the row.
 */
#include "rules/tray.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules {
namespace {

// Fills a tray with kinds left to right; cards are numbered 100, 101, ... in that order.
Tray TrayOf(const std::vector<int>& kinds, int capacity = 7) {
    // Cards go in through Place, so equal kinds are grouped and a third alike would clear: {40,
    // 31, 40} ends up as 40, 40, 31.
    Tray tray(capacity);
    int card = 100;
    for (int kind : kinds)
        tray.Place(card++, kind);
    return tray;
}

std::vector<int> KindsOf(const Tray& tray) {
    return {tray.Kinds().begin(), tray.Kinds().end()};
}

TEST(RulesTrayTest, ACardGoesAfterTheLastOfItsKindAndTheThirdClears) {
    struct Case {
        std::vector<int> before;
        int kind;
        std::vector<int> after;
        int index;
        bool cleared;
        bool full;
    };
    // The index is where the card lands before any clearing: a 0 put into {1, 0, 0, 2} lands at 3,
    // then it and the pair leave {1, 2}. A clearing card never fills the tray, but a seventh that
    // only makes a pair does.
    const Case cases[] = {
        {{}, 0, {0}, 0, false, false},
        {{0}, 1, {0, 1}, 1, false, false},
        {{0, 1}, 0, {0, 0, 1}, 1, false, false},
        {{0, 0, 1}, 0, {1}, 2, true, false},
        {{1, 0, 0, 2}, 0, {1, 2}, 3, true, false},
        // Six cards with a pair: a new kind fills a tray of seven, the pair's kind clears.
        {{0, 0, 1, 2, 3, 4}, 5, {0, 0, 1, 2, 3, 4, 5}, 6, false, true},
        {{0, 0, 1, 2, 3, 4}, 0, {1, 2, 3, 4}, 2, true, false},
        {{1, 2, 3, 4, 5, 6}, 1, {1, 1, 2, 3, 4, 5, 6}, 1, false, true},
    };
    for (const Case& c : cases) {
        Tray tray = TrayOf(c.before);
        // Kept to compare the whole tray after Unplace, which must also bring back a cleared pair.
        const Tray was = tray;
        const Placement p = tray.Place(7, c.kind);
        EXPECT_EQ(KindsOf(tray), c.after) << "kind " << c.kind << " into " << c.before.size();
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.cleared, c.cleared);
        EXPECT_EQ(p.full, c.full);
        tray.Unplace(p);
        EXPECT_EQ(tray, was) << "unplacing restores the tray exactly";
    }
}

TEST(RulesTrayTest, AnEighthSlotLosesOnlyAtEight) {
    Tray tray = TrayOf({1, 2, 3, 4, 5, 6}, 8);
    EXPECT_FALSE(tray.Place(1, 7).full);
    EXPECT_TRUE(tray.Place(2, 8).full);
}

TEST(RulesTrayTest, ClearedPairIsTheTwoCardsBeforeTheNewOne) {
    Tray tray = TrayOf({4, 2, 2});
    const Placement p = tray.Place(9, 2);
    // The new card, 9, is not part of the pair; the two 2s were placed as 101 and 102.
    EXPECT_EQ(p.pair, (std::array<int, 2>{101, 102}));
    EXPECT_EQ(tray.Cards().size(), 1u);
    EXPECT_EQ(tray.CardAt(0), 100);
}

TEST(RulesTrayTest, RemovesKeepCountsAndOrder) {
    Tray tray = TrayOf({0, 1, 1, 2, 3});
    tray.TakeFront(3);
    EXPECT_EQ(KindsOf(tray), (std::vector<int>{2, 3}));
    EXPECT_EQ(tray.CountOf(1), 0);
    tray.RemoveAt(0);
    EXPECT_EQ(KindsOf(tray), (std::vector<int>{3}));
    EXPECT_EQ(tray.CountOf(2), 0);
    EXPECT_EQ(tray.CountOf(3), 1);
    // Asking for more cards than the tray holds just empties it.
    tray.TakeFront(5);
    EXPECT_TRUE(tray.Empty());
}

// Kinds past the counted ones are counted by looking, with the same rule.
TEST(RulesTrayTest, KindsBeyondThirtyTwoFollowTheSameRule) {
    // The second 40 goes in ahead of 31, next to the first, and the third clears them and leaves
    // 31 alone.
    Tray tray = TrayOf({40, 31, 40});
    EXPECT_EQ(KindsOf(tray), (std::vector<int>{40, 40, 31}));
    EXPECT_EQ(tray.CountOf(40), 2);
    EXPECT_TRUE(tray.Place(9, 40).cleared);
    EXPECT_EQ(KindsOf(tray), (std::vector<int>{31}));
}

}  // namespace
}  // namespace rules

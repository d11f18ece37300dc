#include "rules/deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace rules {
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
        Random random(5);
        EXPECT_EQ(Counts(DealKinds(c.nodes, c.kinds, random)), c.counts);
    }
    // Passes come first: 21 cards of 2 kinds are 0,0,0,1,1,1, twice more, then 0,0,0.
    const std::vector<int> order = DealKindsInOrder(21, 2);
    EXPECT_EQ(order,
              (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}));
}

TEST(DealTest, ShufflesByOneKeyPerCardFromTheGivenSource) {
    Random a(42);
    Random b(42);
    const std::vector<int> first = DealKinds(60, 7, a);
    EXPECT_EQ(first, DealKinds(60, 7, b));
    // The same ordering the board gets when it orders the unshuffled list by keys itself.
    Random c(42);
    std::vector<int> byHand = DealKindsInOrder(60, 7);
    c.OrderByKeys(byHand);
    EXPECT_EQ(first, byHand);
    // Two loads of one level differ in order but not in counts.
    const std::vector<int> second = DealKinds(60, 7, a);
    EXPECT_NE(first, second);
    EXPECT_EQ(Counts(first), Counts(second));
}

// The game deals from the runtime's generator where it stands: the two generators must be one.
TEST(DealTest, TheRulesGeneratorGoesOnFromTheRuntimesState) {
    engine::Random runtime(77);
    EXPECT_EQ(Random(77).State().state, runtime.State());
    for (int i = 0; i < 5; ++i)
        runtime.Next();
    Random rules(Seed{runtime.State()});
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(rules.Next(), runtime.Next()) << "draw " << i;
    EXPECT_EQ(rules.Range(0, 1000), runtime.Range(0, 1000));
    runtime.SetState(rules.State().state);
    EXPECT_EQ(rules.Next(), runtime.Next());
}

TEST(DealTest, SeedsReadBackFromTheirText) {
    const Seed seed = Random(5).State();
    EXPECT_EQ(Seed::Parse(seed.ToText()), seed);
    EXPECT_EQ(Seed::Parse("5"), Seed::FromNumber(5));
    for (const char* bad : {"", "-1", "5x", "0123456789abcdef", "zz"})
        EXPECT_FALSE(Seed::Parse(bad)) << bad;
}

TEST(DealTest, EachLevelOfARunHasItsOwnSeed) {
    const Seed run = Seed::FromNumber(42);
    // A queued run is replayed by a server built later: the derivation may never change.
    EXPECT_EQ(run.ForLevel(0).ToText(),
              "eb67ed3c9b7cb100096645c495bf6785d19cc6ddd1e1bfb4c8d758c560dc4398");
    EXPECT_EQ(run.ForLevel(0), run.ForLevel(0));
    std::vector<std::string> seen;
    for (int level = 0; level < 40; ++level)
        seen.push_back(run.ForLevel(level).ToText());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // Every word of the run's seed counts.
    for (size_t i = 0; i < 4; ++i) {
        Seed other = run;
        other.state[i] ^= 1;
        EXPECT_NE(other.ForLevel(3), run.ForLevel(3)) << i;
    }
    EXPECT_NE(run.ForLevel(0), run);
}

}  // namespace
}  // namespace rules

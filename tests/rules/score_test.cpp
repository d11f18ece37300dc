/*
 * Pins the numbers behind scoring: the star bands of a level, the points of a combo chain, and the
 * end time of a countdown that can be held.
 */
#include "rules/score.h"

#include <gtest/gtest.h>

namespace rules {
namespace {

TEST(RulesStarBandsTest, FirstLevelOfThirtyCards) {
    // Thirty cards make ten triples, and the top score of 90 is three points a card.
    const StarBands b = StarBands::ForLevel(0, 30);
    EXPECT_EQ(b.maxScore, 90.0f);
    EXPECT_EQ(b.one, (std::array<float, 2>{30, 40}));
    EXPECT_EQ(b.two, (std::array<float, 2>{41, 60}));
    EXPECT_EQ(b.three, (std::array<float, 2>{61, 90}));
    struct Case {
        int score;
        StarLevel stars;
    };
    // A score on a band's lower bound does not earn it yet.
    for (const Case c :
         {Case{30, StarLevel::none}, Case{33, StarLevel::one}, Case{39, StarLevel::one},
          Case{42, StarLevel::two}, Case{60, StarLevel::two}, Case{63, StarLevel::three}}) {
        EXPECT_EQ(b.Reached(c.score), c.stars) << c.score;
    }
    // The same thirty cards at level index 10 have a top score five times as high.
    EXPECT_EQ(StarBands::ForLevel(10, 30).maxScore, 450.0f);
}

TEST(RulesComboTest, PointsAndLevelsOfAChain) {
    int level = 1;
    std::vector<int> points;
    for (int clear = 0; clear < 6; ++clear) {
        // Points are taken before the level rises, so the first clear pays 3; from the fourth on
        // it stays at 12.
        points.push_back(TriplePoints(level));
        level = NextComboLevel(level);
    }
    EXPECT_EQ(points, (std::vector<int>{3, 6, 9, 12, 12, 12}));
}

TEST(RulesTimelineTest, DrainsOnlyWhileNothingHoldsIt) {
    Timeline t;
    EXPECT_EQ(t.EndsAt(), Timeline::kNever);
    t.Start(1.0, 8.0);
    EXPECT_EQ(t.EndsAt(), 9.0);
    t.SetHeld(3.0, true);
    EXPECT_EQ(t.EndsAt(), Timeline::kNever);
    // Two of the eight seconds ran before the hold at 3.0, so 6 are left however late it is asked;
    // released at 10.0, it ends at 16.0.
    EXPECT_EQ(t.Left(10.0), 6.0);
    t.SetHeld(10.0, false);
    EXPECT_EQ(t.EndsAt(), 16.0);
    // Restarted under a hold, it waits with its full length.
    t.SetHeld(11.0, true);
    t.Start(12.0, 7.0);
    t.SetHeld(20.0, false);
    EXPECT_EQ(t.EndsAt(), 27.0);
    t.Stop();
    EXPECT_EQ(t.EndsAt(), Timeline::kNever);
}

}  // namespace
}  // namespace rules

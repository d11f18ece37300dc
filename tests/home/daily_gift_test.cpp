/*
 * Checks the rotation that picks the kinds of each daily gift, over one full round of as many
 * turns as there are giftable kinds.
 */
#include "home/daily_gift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace game {
namespace {

TEST(DailyGiftKinds, GiftableKindsTakeTurnsSoEachComesAsOftenAndNoneTwiceInAGift) {
    const std::vector<Booster> giftable = BoostersWhere(&BoosterKind::dailyGift);
    ASSERT_GE(giftable.size(), DailyGift::kKinds);
    // The first gift gives the first kinds of the table, as every gift did before turns.
    EXPECT_EQ(DailyGift::KindsOfGift(0),
              std::vector<Booster>(giftable.begin(), giftable.begin() + DailyGift::kKinds));
    std::map<Booster, int> given;
    for (int turn = 0; turn < int(giftable.size()); ++turn) {
        SCOPED_TRACE(turn);
        const std::vector<Booster> gift = DailyGift::KindsOfGift(turn);
        ASSERT_EQ(gift.size(), DailyGift::kKinds);
        EXPECT_TRUE(std::is_sorted(gift.begin(), gift.end())) << "shown in table order";
        // adjacent_find sees only neighbours, so it proves there are no duplicates only because
        // the gift is sorted.
        EXPECT_EQ(std::adjacent_find(gift.begin(), gift.end()), gift.end());
        for (Booster kind : gift) {
            EXPECT_TRUE(KindOf(kind).dailyGift);
            ++given[kind];
        }
        EXPECT_EQ(DailyGift::KindsOfGift(turn + int(giftable.size())), gift) << "it repeats";
    }
    // A round has one gift per giftable kind, so the places shared out evenly come to kKinds for
    // each. With four kinds and three to a gift, 12 places would make 3 apiece.
    for (Booster kind : giftable)
        EXPECT_EQ(given[kind], int(DailyGift::kKinds)) << KindOf(kind).name;
}

}  // namespace
}  // namespace game

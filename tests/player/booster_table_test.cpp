/*
 * Holds the booster table to rules its users rely on: names, pictures and store keys that do not
 * collide, and tutorial levels that run from 0 without a gap. Both tests walk the table itself, so
 * a new kind is checked without a change here.
 */
#include "player/booster.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "player/player_service.h"

namespace game {
namespace {

TEST(BoosterTable, EachKindHasItsOwnNamePictureAndStoreKeys) {
    std::set<std::string_view> names;
    std::set<std::string_view> pictures;
    // Ranked and adventure keys share one set, so a clash between the two modes fails as well as
    // one within a mode.
    std::set<std::string_view> keys;
    for (const BoosterKind& kind : kBoosterKinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_TRUE(names.insert(kind.name).second);
        EXPECT_FALSE(kind.picture.empty());
        EXPECT_TRUE(pictures.insert(kind.picture).second);
        ASSERT_FALSE(kind.rankKey.empty()) << "every kind has a ranked-run state";
        EXPECT_TRUE(keys.insert(kind.rankKey).second);
        // A kind kept in stock has its adventure count stored; one bought at once has none.
        EXPECT_EQ(kind.stocked, !kind.adventureKey.empty());
        if (!kind.adventureKey.empty()) {
            EXPECT_TRUE(keys.insert(kind.adventureKey).second);
        }
    }
    // This list is written by hand: a key added to the service is checked only once it is added
    // here.
    for (std::string_view other :
         {PlayerService::MusicVolumeKey, PlayerService::SoundVolumeKey, PlayerService::VibrateKey,
          PlayerService::GameModeKey, PlayerService::levelKey, PlayerService::currentLevelKey,
          PlayerService::starKey, PlayerService::BestScoreKey, PlayerService::datetimeKey,
          PlayerService::userDateKey, PlayerService::maxStageKey, PlayerService::winStreakKey,
          PlayerService::tempWinStreakKey, PlayerService::rateUsKey, PlayerService::coachKey,
          PlayerService::rankScoreKey, PlayerService::giftTurnKey}) {
        EXPECT_EQ(keys.count(other), 0u) << other << " is the store's own key";
    }
}

TEST(BoosterTable, TheTutorialIntroducesItsKindsOneALevelFromTheFirst) {
    size_t taught = 0;
    for (const BoosterKind& kind : kBoosterKinds)
        taught += kind.tutorialLevel != kAfterTutorial;
    // The range has as many levels as there are taught kinds, so two kinds on one level would
    // leave another level empty and stop the test here.
    for (int level = 0; level < int(taught); ++level) {
        const BoosterKind* kind = KindIntroducedAt(level);
        ASSERT_NE(kind, nullptr) << "level " << level;
        EXPECT_FALSE(kind->lesson.empty());
    }
    EXPECT_EQ(KindIntroducedAt(int(taught)), nullptr);
    EXPECT_EQ(KindIntroducedAt(kAfterTutorial), nullptr);
}

}  // namespace
}  // namespace game

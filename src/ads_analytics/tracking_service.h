/*
 * Forwards each report to the matching AnalyticsService method and keeps no state besides a
 * reference to that service.
 */
#pragma once

#include <cstdint>
#include <string>

#include "ads_analytics/analytics_service.h"

namespace game {

// The game's way to report level and booster events; each call goes unchanged to analytics.
class TrackingService {
public:
    // Only a reference is kept, so the analytics service must be built first and outlive this
    // object.
    explicit TrackingService(AnalyticsService& analytics) : analyticsService(analytics) {}

    void TrackingTutorialStep(int64_t levelTutorial, int64_t type0, int64_t type1, int64_t type2,
                              int64_t type3) {
        analyticsService.TutorialStep(levelTutorial, type0, type1, type2, type3);
    }
    // The arguments are eight integers in a row, so two swapped ones still compile; the order must
    // stay that of AnalyticsService::Booster. An empty reason is passed on as it is and becomes
    // "null" there.
    void TrackingBooster(int64_t gameMode, int64_t maxStage, int64_t userDay, int64_t stage,
                         int64_t type0, int64_t type1, int64_t type2, int64_t type3,
                         const std::string& result, const std::string& reason) {
        analyticsService.Booster(gameMode, maxStage, userDay, stage, type0, type1, type2, type3,
                                 result, reason);
    }
    void TrackingScoreCombo(int64_t maxStage, int64_t userDay, int64_t x2, int64_t x3, int64_t x4,
                            int64_t stage) {
        analyticsService.ScoreCombo(maxStage, userDay, x2, x3, x4, stage);
    }
    // completeTime may carry a fraction of a second; the rounding happens in LevelEnd, so callers
    // should not round first.
    void TrackLevelEnd(int64_t gameMode, int64_t maxStage, int64_t userDay,
                       const std::string& result, int64_t stage, int64_t maxStreakLong,
                       int64_t totalScore, double completeTime, int64_t numberRemaining) {
        analyticsService.LevelEnd(gameMode, maxStage, userDay, result, stage, maxStreakLong,
                                  totalScore, completeTime, numberRemaining);
    }

private:
    AnalyticsService& analyticsService;
};

}  // namespace game

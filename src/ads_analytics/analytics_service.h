#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/preferences.h"

namespace game {

// Starts the analytics platform and its remote configuration, keeps the two remote values in the
// store, and builds the level and booster events.
class AnalyticsService {
public:
    static constexpr const char* showAppOpenAdKey = "saoa";
    static constexpr const char* limitedTimeAdsKey = "lta";
    static constexpr const char* nameShowAppOpenAd = "show_app_open_ad";
    static constexpr const char* nameLimitedTimeAds = "limited_time_ads";
    // The world leaderboard's address, a text; kept in the store like the two values above.
    static constexpr const char* nameLeaderboardServer = "leaderboardServer";
    static constexpr const char* leaderboardServerKey = "lbs";
    static constexpr double kFetchCacheExpiration = 12 * 3600.0;

    // Starts the start-up routine, which runs on by itself; `onFetchSuccess` is called once the
    // configuration has settled (never when the platform's dependencies are unavailable).
    AnalyticsService(std::function<void()> onFetchSuccess, platform::Analytics& analytics,
                     platform::Device& device, platform::Preferences& prefs);
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    std::function<void()> OnFetchSuccess;
    std::function<void(bool)> OnShowAppOpenAdChange;
    std::function<void(int)> OnLimitTimeAdsChanged;

    // Reads both values from the store: "show_app_open_ad" first, then "limited_time_ads"; then
    // the leaderboard's address.
    void GetData();
    bool IsShowAppOpenAd() const { return isShowAppOpenAd; }
    int LimitedTimeAds() const { return lmtTimeAds; }
    // The world leaderboard's address from the remote configuration; empty when it names none.
    const std::string& LeaderboardServer() const { return leaderboardServer; }
    // True once the configuration has settled (OnFetchSuccess was called).
    bool Settled() const { return settled; }
    // True once the dependency check passed.
    bool HasAppInstance() const { return appInstance; }

    void TutorialStep(int64_t levelTutorial, int64_t type0, int64_t type1, int64_t type2,
                      int64_t type3);
    // "reason" is sent as "null" when empty.
    void Booster(int64_t gameMode, int64_t maxStage, int64_t userDay, int64_t stage, int64_t type0,
                 int64_t type1, int64_t type2, int64_t type3, const std::string& result,
                 const std::string& reason);
    void ScoreCombo(int64_t maxStage, int64_t userDay, int64_t x2, int64_t x3, int64_t x4,
                    int64_t stage);
    // "complete_time" is sent as the nearest whole second, a half going to the even neighbour.
    void LevelEnd(int64_t gameMode, int64_t maxStage, int64_t userDay, const std::string& result,
                  int64_t stage, int64_t maxStreakLong, int64_t totalScore, double completeTime,
                  int64_t numberRemaining);

    static int64_t RoundHalfToEven(double seconds);

private:
    void StartUp();
    void OnDependencies(platform::DependencyStatus status);
    void OnFetched(bool ok);
    void OnActivated();
    void Settle();

    platform::Analytics& analytics;
    platform::Device& device;
    platform::Preferences& prefs;
    bool appInstance = false;
    bool settled = false;
    bool isShowAppOpenAd = false;
    int lmtTimeAds = 70;
    std::string leaderboardServer;
    // Platform steps still pending when the service goes do nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace game

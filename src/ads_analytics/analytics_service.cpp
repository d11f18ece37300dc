/*
 * Runs the remote configuration as a chain of asynchronous steps: dependency check, defaults,
 * fetch, activation. The chain ends in OnActivated, which takes the fetched values and writes them
 * to the store, or in Settle, which falls back to the values stored by an earlier run. Both ends
 * fill the fields first, then set settled, then call OnFetchSuccess, so that callback can read
 * finished values. The event methods stand apart from this chain and only build parameter lists
 * for the platform.
 */
#include "ads_analytics/analytics_service.h"

#include <cmath>

namespace game {

using platform::AnalyticsParam;

AnalyticsService::AnalyticsService(std::function<void()> onFetchSuccess,
                                   platform::Analytics& analyticsPlatform,
                                   platform::Device& deviceInfo, platform::Preferences& store)
    : OnFetchSuccess(std::move(onFetchSuccess)),
      analytics(analyticsPlatform),
      device(deviceInfo),
      prefs(store) {
    // Runs last, when all members are set, because the platform may answer during this call. In
    // that case the two change callbacks are still empty and the caller has to read the getters
    // instead.
    StartUp();
}

void AnalyticsService::StartUp() {
    // Each asynchronous step holds a weak copy of alive and tests it before using this, since an
    // answer can arrive after the service is destroyed. A new step in the chain needs the same
    // guard.
    std::weak_ptr<int> guard = alive;
    analytics.CheckAndFixDependencies([this, guard](platform::DependencyStatus status) {
        if (!guard.expired())
            OnDependencies(status);
    });
}

void AnalyticsService::OnDependencies(platform::DependencyStatus status) {
    // The chain stops here without settling, so Settled stays false and the fields keep their
    // initial values.
    if (status != platform::DependencyStatus::Available)
        return;
    appInstance = true;
    const platform::Analytics::Defaults defaults = {{nameShowAppOpenAd, false},
                                                    {nameLimitedTimeAds, int64_t{70}}};
    // Offline the stored values are used at once, with no defaults set and no fetch tried.
    if (!device.IsNetworkReachable()) {
        Settle();
        return;
    }
    std::weak_ptr<int> guard = alive;
    analytics.SetDefaults(defaults, [this, guard] {
        if (guard.expired())
            return;
        // The fetch starts only from the completion of SetDefaults, so the defaults are in place
        // before any fetched value is activated.
        analytics.Fetch(kFetchCacheExpiration, [this, guard](bool ok) {
            if (!guard.expired())
                OnFetched(ok);
        });
    });
}

void AnalyticsService::OnFetched(bool ok) {
    // Both the reported result and the platform's own status must say success; if either does not,
    // the stored values are used.
    if (!ok || analytics.LastFetchStatus() != platform::FetchStatus::Success) {
        Settle();
        return;
    }
    std::weak_ptr<int> guard = alive;
    // The flag passed by the activation is ignored: the values are read whether it is true or
    // false.
    analytics.Activate([this, guard](bool) {
        if (!guard.expired())
            OnActivated();
    });
}

void AnalyticsService::OnActivated() {
    // Each value is stored before its change callback runs, so a listener that reads the store
    // sees the new value. The callbacks run even when the value is the same as before.
    lmtTimeAds = int(analytics.GetLong(nameLimitedTimeAds));
    prefs.SetInt(limitedTimeAdsKey, lmtTimeAds);
    if (OnLimitTimeAdsChanged)
        OnLimitTimeAdsChanged(lmtTimeAds);
    isShowAppOpenAd = analytics.GetBool(nameShowAppOpenAd);
    prefs.SetInt(showAppOpenAdKey, isShowAppOpenAd ? 1 : 0);
    if (OnShowAppOpenAdChange)
        OnShowAppOpenAdChange(isShowAppOpenAd);
    leaderboardServer = analytics.GetString(nameLeaderboardServer);
    // Kept for a start without the network; a configuration that never names one writes nothing.
    if (leaderboardServer != prefs.GetString(leaderboardServerKey, ""))
        prefs.SetString(leaderboardServerKey, leaderboardServer);
    // Set before the callback, so code called from OnFetchSuccess already sees Settled as true.
    settled = true;
    if (OnFetchSuccess)
        OnFetchSuccess();
}

void AnalyticsService::Settle() {
    GetData();
    settled = true;
    if (OnFetchSuccess)
        OnFetchSuccess();
}

// The fallbacks, false and 70, match the defaults given to the platform in OnDependencies; change
// them together, or a first start offline will behave differently from one online. This only reads
// the store, but it does run the change callbacks.
void AnalyticsService::GetData() {
    isShowAppOpenAd = prefs.GetInt(showAppOpenAdKey, 0) != 0;
    if (OnShowAppOpenAdChange)
        OnShowAppOpenAdChange(isShowAppOpenAd);
    lmtTimeAds = prefs.GetInt(limitedTimeAdsKey, 70);
    if (OnLimitTimeAdsChanged)
        OnLimitTimeAdsChanged(lmtTimeAds);
    leaderboardServer = prefs.GetString(leaderboardServerKey, "");
}

void AnalyticsService::TutorialStep(int64_t levelTutorial, int64_t type0, int64_t type1,
                                    int64_t type2, int64_t type3) {
    analytics.LogEvent("tutorial_step", {{"step", levelTutorial},
                                         {"type_0", type0},
                                         {"type_1", type1},
                                         {"type_2", type2},
                                         {"type_3", type3}});
}

void AnalyticsService::Booster(int64_t gameMode, int64_t maxStage, int64_t userDay, int64_t stage,
                               int64_t type0, int64_t type1, int64_t type2, int64_t type3,
                               const std::string& result, const std::string& reason) {
    // The integers keep their type in the list, while result and reason are wrapped as optional
    // strings. Only reason has a replacement for empty text; an empty result is sent as it is.
    analytics.LogEvent("booster",
                       {{"game_mode", gameMode},
                        {"max_stage", maxStage},
                        {"user_day", userDay},
                        {"stage", stage},
                        {"type_0", type0},
                        {"type_1", type1},
                        {"type_2", type2},
                        {"type_3", type3},
                        {"result", std::optional<std::string>(result)},
                        {"reason", std::optional<std::string>(reason.empty() ? "null" : reason)}});
}

void AnalyticsService::ScoreCombo(int64_t maxStage, int64_t userDay, int64_t x2, int64_t x3,
                                  int64_t x4, int64_t stage) {
    analytics.LogEvent("score_combo", {{"max_stage", maxStage},
                                       {"user_day", userDay},
                                       {"level_x2", x2},
                                       {"level_x3", x3},
                                       {"level_x4", x4},
                                       {"stage", stage}});
}

void AnalyticsService::LevelEnd(int64_t gameMode, int64_t maxStage, int64_t userDay,
                                const std::string& result, int64_t stage, int64_t maxStreakLong,
                                int64_t totalScore, double completeTime, int64_t numberRemaining) {
    analytics.LogEvent("level_end", {{"game_mode", gameMode},
                                     {"max_stage", maxStage},
                                     {"user_day", userDay},
                                     {"result", std::optional<std::string>(result)},
                                     {"stage", stage},
                                     {"max_streak_long", maxStreakLong},
                                     {"total_score", totalScore},
                                     {"complete_time", RoundHalfToEven(completeTime)},
                                     {"number_remaining", numberRemaining}});
}

// Splits the value at its floor, so the fraction is never negative, even below zero. A half moves
// up only from an odd whole number: 2.5 stays 2, 3.5 becomes 4, and -2.5 has floor -3 and becomes
// -2.
int64_t AnalyticsService::RoundHalfToEven(double seconds) {
    const double below = std::floor(seconds);
    const double fraction = seconds - below;
    int64_t whole = int64_t(below);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        whole++;
    return whole;
}

}  // namespace game

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ad_sdk.h"
#include "platform/analytics.h"
#include "platform/timer.h"

namespace game {

// Keeps one rewarded ad loaded, retries failed loads with a growing delay, shows the ad on
// request and hands its outcome to the caller.
class AdsService {
public:
    // Starts the SDK with the key and asks for the first ad at once.
    AdsService(std::string sdkKey, std::string rewardedAdUnitId, platform::AdSdk& sdk,
               platform::OneShotTimer& timer, platform::Analytics& analytics,
               platform::Attribution& attribution);
    ~AdsService();
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    // Told the ad's readiness whenever it may have changed. A scene that assigns it clears it
    // when it ends.
    std::function<void(bool)> OnRewardedAdsLoad;

    // Replaces both callbacks; either may be empty.
    void InitRewardedAd(std::function<void()> onRewardedComplete,
                        std::function<void()> onRewardedFailed);
    bool IsRewardedReady() const;
    // Shows the ad when one is ready; otherwise does nothing at all.
    void ShowRewardedAd();
    void LoadRewardedAd();

    int RetryAttempt() const { return retryAttemptReward; }
    // The wait before the retry that follows the n-th failure in a row: 2^min(6, n) seconds.
    static double RetryDelay(int failures);

private:
    void OnRewardedAdLoaded(const std::string& unit);
    void OnRewardedAdLoadFailed(const std::string& unit);
    void OnRewardedAdDisplayed(const std::string& unit);
    void OnRewardedAdClicked(const std::string& unit);
    void OnRewardedAdReceived(const std::string& unit);
    void OnRewardedAdHidden();
    void OnRewardedDisplayFailed();
    void OnRewardedRevenuePaid(const platform::AdInfo& info);
    void OnAdRevenuePaidEvent(const platform::AdInfo& info);
    void TellReadiness(bool ready);
    void LogRewardEvent(const std::string& name);
    void SendAttribution(const std::string& name);

    std::function<void()> onRewardedComplete;
    std::function<void()> onRewardedFailed;
    std::string sdkKey;
    std::string rewardedAdUnitId;
    int retryAttemptReward = 0;
    platform::AdSdk& sdk;
    platform::OneShotTimer& timer;
    platform::Analytics& analytics;
    platform::Attribution& attribution;
    // Retry timers outlive nothing: one that fires after the service is gone does nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace game

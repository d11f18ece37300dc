/*
 * Turns the ad SDK's callbacks into a loading cycle: a failed load arms a timer that loads again,
 * while a shown, rewarded, hidden, undisplayable or paid ad asks for the next load at once.
 * Handlers that are given a unit ignore units other than rewardedAdUnitId. Every handler except
 * the revenue one also reports readiness through OnRewardedAdsLoad. The caller sets its outcome
 * callbacks with InitRewardedAd before ShowRewardedAd, and they stay in place for later ads until
 * they are replaced.
 */
#include "ads_analytics/ads_service.h"

#include <algorithm>
#include <cmath>

namespace game {

AdsService::AdsService(std::string key, std::string unitId, platform::AdSdk& adSdk,
                       platform::OneShotTimer& oneShotTimer, platform::Analytics& analyticsPlatform,
                       platform::Attribution& attributionPlatform)
    : sdkKey(std::move(key)),
      rewardedAdUnitId(std::move(unitId)),
      sdk(adSdk),
      timer(oneShotTimer),
      analytics(analyticsPlatform),
      attribution(attributionPlatform) {
    sdk.SetHasUserConsent(true);
    sdk.SetCreativeDebuggerEnabled(false);
    sdk.OnSdkInitialized([] {});
    sdk.SetSdkKey(sdkKey);
    sdk.Initialize();
    LoadRewardedAd();

    platform::AdSdk::RewardedCallbacks callbacks;
    // The callbacks capture this, so the service has to stay at one address while they are
    // registered; that is why the class cannot be copied and why the destructor replaces them with
    // empty ones.
    callbacks.loaded = [this](const std::string& unit, const platform::AdInfo&) {
        OnRewardedAdLoaded(unit);
    };
    callbacks.displayed = [this](const std::string& unit, const platform::AdInfo&) {
        OnRewardedAdDisplayed(unit);
    };
    callbacks.received = [this](const std::string& unit, const platform::AdReward&,
                                const platform::AdInfo&) { OnRewardedAdReceived(unit); };
    callbacks.clicked = [this](const std::string& unit, const platform::AdInfo&) {
        OnRewardedAdClicked(unit);
    };
    callbacks.loadFailed = [this](const std::string& unit, const platform::AdError&) {
        OnRewardedAdLoadFailed(unit);
    };
    callbacks.hidden = [this](const std::string&, const platform::AdInfo&) {
        OnRewardedAdHidden();
    };
    callbacks.revenuePaid = [this](const std::string&, const platform::AdInfo& info) {
        OnRewardedRevenuePaid(info);
    };
    callbacks.displayFailed = [this](const std::string&, const platform::AdError&,
                                     const platform::AdInfo&) { OnRewardedDisplayFailed(); };
    sdk.SetRewardedCallbacks(std::move(callbacks));
}

// The SDK outlives the game; it must not call into a service that is gone.
AdsService::~AdsService() {
    sdk.SetRewardedCallbacks({});
}

void AdsService::InitRewardedAd(std::function<void()> complete, std::function<void()> failed) {
    onRewardedComplete = std::move(complete);
    onRewardedFailed = std::move(failed);
}

bool AdsService::IsRewardedReady() const {
    return sdk.IsRewardedAdReady(rewardedAdUnitId);
}

void AdsService::ShowRewardedAd() {
    // Readiness is asked of the SDK again here, not taken from the last report. On this early
    // return neither outcome callback runs, so a caller that waits for one must check
    // IsRewardedReady first.
    if (!IsRewardedReady())
        return;
    sdk.ShowRewardedAd(rewardedAdUnitId, "", "");
    SendAttribution("af_rewarded_pendrowix");
}

void AdsService::LoadRewardedAd() {
    sdk.LoadRewardedAd(rewardedAdUnitId);
}

// The cap on the exponent stops the wait from growing past 64 seconds: failures 1, 3, 6 and 7 give
// 2, 8, 64 and 64.
double AdsService::RetryDelay(int failures) {
    return std::pow(2.0, std::min(6, failures));
}

void AdsService::TellReadiness(bool ready) {
    if (OnRewardedAdsLoad)
        OnRewardedAdsLoad(ready);
}

void AdsService::OnRewardedAdLoaded(const std::string& unit) {
    if (unit != rewardedAdUnitId)
        return;
    TellReadiness(true);
    TellReadiness(IsRewardedReady());
    // A successful load ends the row of failures, so the next failure waits 2 seconds again.
    retryAttemptReward = 0;
    SendAttribution("af_rewarded_successfullyloaded");
    LogRewardEvent("ads_reward_offer");
}

void AdsService::OnRewardedAdLoadFailed(const std::string& unit) {
    if (unit != rewardedAdUnitId)
        return;
    TellReadiness(false);
    TellReadiness(IsRewardedReady());
    // Counted before the delay is computed, so the first failure passes 1 and waits 2 seconds, not
    // 1.
    retryAttemptReward++;
    // The timer may fire after the service is destroyed. The weak pointer does not keep alive in
    // existence, so it expires together with the service, and the lambda tests it before touching
    // this.
    std::weak_ptr<int> guard = alive;
    timer.After(RetryDelay(retryAttemptReward), [this, guard] {
        if (!guard.expired())
            LoadRewardedAd();
    });
    LogRewardEvent("ads_reward_fail");
}

void AdsService::OnRewardedAdDisplayed(const std::string& unit) {
    if (unit != rewardedAdUnitId)
        return;
    TellReadiness(IsRewardedReady());
    LoadRewardedAd();
    SendAttribution("af_rewarded_displayed");
    LogRewardEvent("ads_reward_show");
}

void AdsService::OnRewardedAdClicked(const std::string& unit) {
    if (unit != rewardedAdUnitId)
        return;
    TellReadiness(IsRewardedReady());
    LogRewardEvent("ads_reward_click");
}

void AdsService::OnRewardedAdReceived(const std::string& unit) {
    if (unit != rewardedAdUnitId)
        return;
    TellReadiness(IsRewardedReady());
    // The next load is requested before the caller's code runs. The reward is handed out here and
    // not when the ad is hidden, so an ad closed without a reward runs neither outcome callback.
    LoadRewardedAd();
    if (onRewardedComplete)
        onRewardedComplete();
    LogRewardEvent("ads_reward_complete");
}

void AdsService::OnRewardedAdHidden() {
    TellReadiness(IsRewardedReady());
    LoadRewardedAd();
}

// The one path that runs onRewardedFailed; a failed load only changes readiness and schedules a
// retry.
void AdsService::OnRewardedDisplayFailed() {
    TellReadiness(IsRewardedReady());
    LoadRewardedAd();
    if (onRewardedFailed)
        onRewardedFailed();
}

void AdsService::OnRewardedRevenuePaid(const platform::AdInfo& info) {
    LoadRewardedAd();
    OnAdRevenuePaidEvent(info);
}

void AdsService::OnAdRevenuePaidEvent(const platform::AdInfo& info) {
    using Text = std::optional<std::string>;
    // Texts are wrapped as optional strings, the form LogRewardEvent uses too, while the revenue
    // goes in as a plain number.
    analytics.LogEvent("ad_impression", {{"ad_platform", Text(sdk.PlatformName())},
                                         {"ad_source", Text(info.networkName)},
                                         {"ad_unit_name", Text(info.adUnitId)},
                                         {"ad_format", Text(info.adFormat)},
                                         {"value", info.revenue},
                                         {"currency", Text("USD")}});
}

void AdsService::LogRewardEvent(const std::string& name) {
    // The placement is an optional without a value, which differs from an empty text.
    analytics.LogEvent(name, {{"placement", std::optional<std::string>()}});
}

void AdsService::SendAttribution(const std::string& name) {
    attribution.SendEvent(name, {{"key1", "value1"}, {"key2", "value2"}});
}

}  // namespace game

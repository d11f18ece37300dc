/*
 * Setters and ad requests append text to `calls`, so a test can check their order across methods,
 * and keep arguments in their own fields. Nothing calls back into the game by itself: the handlers
 * stored by OnSdkInitialized and SetRewardedCallbacks run inside the matching Deliver method, on
 * the caller's stack. A Deliver method whose handler is empty skips the call, though DeliverLoaded
 * and DeliverDisplayed still change `ready`.
 */
#include "platform/fake/fake_ad_sdk.h"

namespace platform {

void FakeAdSdk::SetHasUserConsent(bool consent) {
    calls.push_back(std::string("SetHasUserConsent(") + (consent ? "true" : "false") + ")");
}

void FakeAdSdk::SetCreativeDebuggerEnabled(bool enabled) {
    calls.push_back(std::string("SetCreativeDebuggerEnabled(") + (enabled ? "true" : "false") +
                    ")");
}

void FakeAdSdk::OnSdkInitialized(std::function<void()> handler) {
    calls.push_back("OnSdkInitialized");
    initHandler_ = std::move(handler);
}

// The recorded text leaves the key out; a test reads it from `sdkKey`.
void FakeAdSdk::SetSdkKey(const std::string& key) {
    calls.push_back("SetSdkKey");
    sdkKey = key;
}

// Does not run the init handler: that waits for DeliverSdkInitialized, so a test can look at the
// state in between.
void FakeAdSdk::Initialize() {
    calls.push_back("Initialize");
    initialized = true;
}

void FakeAdSdk::SetRewardedCallbacks(RewardedCallbacks callbacks) {
    calls.push_back("SetRewardedCallbacks");
    callbacks_ = std::move(callbacks);
}

void FakeAdSdk::LoadRewardedAd(const std::string& unit) {
    calls.push_back("LoadRewardedAd(" + unit + ")");
    loadRequests.push_back(unit);
}

bool FakeAdSdk::IsRewardedAdReady(const std::string& unit) const {
    // A lookup with find adds no entry, so a unit never loaded reads as not ready. The query is
    // not recorded in `calls`.
    auto it = ready.find(unit);
    return it != ready.end() && it->second;
}

// Readiness is neither checked nor changed here, so a show of an unloaded unit is recorded too.
void FakeAdSdk::ShowRewardedAd(const std::string& unit, const std::string& placement,
                               const std::string& customData) {
    calls.push_back("ShowRewardedAd(" + unit + ")");
    shows.push_back({unit, placement, customData});
}

void FakeAdSdk::DeliverLoaded(const std::string& unit, const AdInfo& info) {
    // Set before the handler runs, so a handler that asks IsRewardedAdReady at once gets true.
    ready[unit] = true;
    if (callbacks_.loaded)
        callbacks_.loaded(unit, info);
}

void FakeAdSdk::DeliverLoadFailed(const std::string& unit, const AdError& error) {
    if (callbacks_.loadFailed)
        callbacks_.loadFailed(unit, error);
}

void FakeAdSdk::DeliverDisplayed(const std::string& unit, const AdInfo& info) {
    ready[unit] = false;
    if (callbacks_.displayed)
        callbacks_.displayed(unit, info);
}

void FakeAdSdk::DeliverDisplayFailed(const std::string& unit, const AdError& error,
                                     const AdInfo& info) {
    if (callbacks_.displayFailed)
        callbacks_.displayFailed(unit, error, info);
}

void FakeAdSdk::DeliverClicked(const std::string& unit, const AdInfo& info) {
    if (callbacks_.clicked)
        callbacks_.clicked(unit, info);
}

void FakeAdSdk::DeliverReceived(const std::string& unit, const AdReward& reward,
                                const AdInfo& info) {
    if (callbacks_.received)
        callbacks_.received(unit, reward, info);
}

void FakeAdSdk::DeliverHidden(const std::string& unit, const AdInfo& info) {
    if (callbacks_.hidden)
        callbacks_.hidden(unit, info);
}

void FakeAdSdk::DeliverRevenuePaid(const std::string& unit, const AdInfo& info) {
    if (callbacks_.revenuePaid)
        callbacks_.revenuePaid(unit, info);
}

void FakeAdSdk::DeliverSdkInitialized() {
    if (initHandler_)
        initHandler_();
}

}  // namespace platform

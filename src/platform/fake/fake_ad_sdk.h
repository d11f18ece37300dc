#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ad_sdk.h"

namespace platform {

// A scriptable ad SDK: readiness is set by the test, every callback is delivered on demand, and
// every call the game makes is recorded.
class FakeAdSdk : public AdSdk {
public:
    struct Show {
        std::string unit, placement, customData;
    };

    // Calls in order, as text: "SetHasUserConsent(true)", "LoadRewardedAd(unit)", ...
    std::vector<std::string> calls;
    std::vector<std::string> loadRequests;
    std::vector<Show> shows;
    std::map<std::string, bool> ready;
    std::string sdkKey;
    bool initialized = false;

    void SetHasUserConsent(bool consent) override;
    void SetCreativeDebuggerEnabled(bool enabled) override;
    void OnSdkInitialized(std::function<void()> handler) override;
    void SetSdkKey(const std::string& key) override;
    void Initialize() override;
    void SetRewardedCallbacks(RewardedCallbacks callbacks) override;
    void LoadRewardedAd(const std::string& unit) override;
    bool IsRewardedAdReady(const std::string& unit) const override;
    void ShowRewardedAd(const std::string& unit, const std::string& placement,
                        const std::string& customData) override;
    std::string PlatformName() const override { return "FakeMediation"; }

    // Delivers a callback as the SDK would. Loaded marks the unit ready first; displayed marks it
    // not ready.
    void DeliverLoaded(const std::string& unit, const AdInfo& info = {});
    void DeliverLoadFailed(const std::string& unit, const AdError& error = {});
    void DeliverDisplayed(const std::string& unit, const AdInfo& info = {});
    void DeliverDisplayFailed(const std::string& unit, const AdError& error = {},
                              const AdInfo& info = {});
    void DeliverClicked(const std::string& unit, const AdInfo& info = {});
    void DeliverReceived(const std::string& unit, const AdReward& reward = {},
                         const AdInfo& info = {});
    void DeliverHidden(const std::string& unit, const AdInfo& info = {});
    void DeliverRevenuePaid(const std::string& unit, const AdInfo& info = {});
    void DeliverSdkInitialized();

    const RewardedCallbacks& Callbacks() const { return callbacks_; }

private:
    RewardedCallbacks callbacks_;
    std::function<void()> initHandler_;
};

}  // namespace platform

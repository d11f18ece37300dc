/*
 * Declares the abstract boundary between the game and a rewarded-ad service, with the plain
 * structs its callbacks carry. The interface holds no state: loading and showing return nothing,
 * so their outcome arrives through the set given to `SetRewardedCallbacks`, while readiness is
 * asked for directly.
 */
#pragma once

#include <functional>
#include <string>

namespace platform {

struct AdInfo {
    std::string networkName;
    std::string adUnitId;
    std::string adFormat;
    double revenue = 0;  // US dollars
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// The ad mediation SDK, rewarded ads only. Every callback arrives on the main thread.
class AdSdk {
public:
    // The ad unit comes first in each callback, so one set can serve several units. A member left
    // unset is an empty std::function, and calling it throws std::bad_function_call.
    struct RewardedCallbacks {
        std::function<void(const std::string& unit, const AdInfo&)> loaded;
        std::function<void(const std::string& unit, const AdError&)> loadFailed;
        std::function<void(const std::string& unit, const AdInfo&)> displayed;
        std::function<void(const std::string& unit, const AdError&, const AdInfo&)> displayFailed;
        std::function<void(const std::string& unit, const AdInfo&)> clicked;
        std::function<void(const std::string& unit, const AdReward&, const AdInfo&)> received;
        std::function<void(const std::string& unit, const AdInfo&)> hidden;
        std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;
    };

    // Virtual, so that an implementation can be deleted through an `AdSdk` pointer.
    virtual ~AdSdk() = default;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetCreativeDebuggerEnabled(bool enabled) = 0;
    virtual void OnSdkInitialized(std::function<void()> handler) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void Initialize() = 0;
    virtual void SetRewardedCallbacks(RewardedCallbacks callbacks) = 0;
    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) const = 0;
    virtual void ShowRewardedAd(const std::string& unit, const std::string& placement,
                                const std::string& customData) = 0;
    // The fixed text naming this mediation platform in analytics.
    virtual std::string PlatformName() const = 0;
};

}  // namespace platform

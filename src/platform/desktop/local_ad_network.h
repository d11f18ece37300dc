#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object_ref.h"
#include "platform/ad_sdk.h"

namespace platform {

// What the local network does when asked for an ad, chosen on the command line.
enum class AdBehaviour { Fill, NoFill, FailLoad, FailShow };

// Parses "fill", "nofill", "fail-load" or "fail-show". False with a message in `error`.
bool ParseAdBehaviour(std::string_view text, AdBehaviour& behaviour, std::string& error);

// A rewarded-ad network that runs on the desktop and behaves like a real one. An ad loads about a
// second after it is asked for. Showing it lays a full-screen overlay ("AdOverlay") over whatever
// scene is up: a card saying "Rewarded video" with a five-second countdown; tapping the card is a
// click; when the countdown ends the reward is granted and a close button
// ("AdOverlay/Card/CloseButton") appears. Every callback comes on the main thread from the frame
// loop, never inside the call that caused it. The runtime must outlive the network.
class LocalAdNetwork : public AdSdk {
public:
    static constexpr double kLoadSeconds = 1.0;
    static constexpr int kCountdownSeconds = 5;
    static constexpr double kRevenue = 0.01;
    static constexpr int kNoFillCode = 204;
    static constexpr int kLoadFailedCode = -1009;
    static constexpr int kNotReadyCode = -24;
    static constexpr int kDisplayFailedCode = -23;
    static constexpr const char* kOverlayName = "AdOverlay";

    explicit LocalAdNetwork(engine::Runtime& runtime, AdBehaviour behaviour = AdBehaviour::Fill);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void SetHasUserConsent(bool consent) override { consent_ = consent; }
    void SetCreativeDebuggerEnabled(bool enabled) override { creativeDebugger_ = enabled; }
    void OnSdkInitialized(std::function<void()> handler) override;
    // The key is only kept; nothing here needs it.
    void SetSdkKey(const std::string& key) override { hasKey_ = !key.empty(); }
    void Initialize() override;
    void SetRewardedCallbacks(RewardedCallbacks callbacks) override;
    // Starts loading unless an ad for the unit is already loading or ready.
    void LoadRewardedAd(const std::string& unit) override;
    bool IsRewardedAdReady(const std::string& unit) const override;
    // Shows the ready ad; without one (or while another shows) display fails.
    void ShowRewardedAd(const std::string& unit, const std::string& placement,
                        const std::string& customData) override;
    std::string PlatformName() const override { return "LocalMediation"; }

    AdBehaviour Behaviour() const { return behaviour_; }
    // The overlay is up; false once anyone (the runtime's shutdown included) has destroyed it.
    bool IsShowing() const { return Overlay() != nullptr; }
    bool HasUserConsent() const { return consent_; }

private:
    struct UnitState {
        bool loading = false;
        bool ready = false;
    };
    static AdInfo InfoFor(const std::string& unit);
    engine::GameObject* Overlay() const { return overlay_.Get(runtime_); }
    // The action, made harmless once the network is gone.
    std::function<void()> Guarded(std::function<void()> action) const;
    // Runs `action` on the next frame (or after `seconds`) unless the network is gone by then.
    void Later(double seconds, std::function<void()> action);
    void FinishLoad(const std::string& unit);
    void OpenOverlay(const std::string& unit);
    void CloseOverlay(const std::string& unit);
    void RewardEarned(const std::string& unit);

    engine::Runtime& runtime_;
    AdBehaviour behaviour_;
    RewardedCallbacks callbacks_;
    std::function<void()> onInitialized_;
    std::map<std::string, UnitState, std::less<>> units_;
    // The runtime owns and frees the overlay, so only a reference it resolves is kept.
    engine::ObjectRef overlay_;
    bool showPending_ = false;
    bool consent_ = false;
    bool creativeDebugger_ = false;
    bool hasKey_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform

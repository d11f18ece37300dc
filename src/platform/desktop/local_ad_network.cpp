/*
 * Simulates a rewarded-ad network on top of the frame loop. A load marks the unit as loading, and
 * after a delay FinishLoad makes it ready or reports an error, depending on the behaviour. A show
 * uses up the ready ad and opens the overlay on the next frame; its countdown leads to
 * RewardEarned, which reveals the close button, and a tap on that leads to CloseOverlay. Deferred
 * work goes through Guarded, which tests alive_, so the lambdas can capture this even though they
 * may outlive the network.
 */
#include "platform/desktop/local_ad_network.h"

#include "engine/core/logger.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/desktop/main_thread.h"

namespace platform {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

GameObject* Place(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = parent->CreateChild(name);
    o->SetAnchors(anchor, anchor);
    o->SetAnchoredPosition(position);
    o->SetSizeDelta(size);
    return o;
}

engine::Text* AddLabel(GameObject* o, std::string text, float size, Color color) {
    auto* label = o->AddComponent<engine::Text>(std::move(text), size, color);
    label->SetBestFit(true);
    return label;
}

// Shows each number for one real second and then calls `done`: 5 gives 5, 4, 3, 2, 1 and no 0. The
// counter is used again after each wait, so it must live as long as the routine runs.
engine::Routine Countdown(engine::Text* counter, int seconds, std::function<void()> done) {
    for (int left = seconds; left > 0; --left) {
        counter->SetText(std::to_string(left));
        co_await engine::SecondsRealtime(1.0);
    }
    done();
}

template <typename F, typename... Args>
void Call(const F& callback, const Args&... args) {
    // A copy: the callback may replace the callbacks while it runs.
    const F copy = callback;
    // An empty callback is skipped, so the game may leave out the ones it does not need.
    if (copy)
        copy(args...);
}

}  // namespace

bool ParseAdBehaviour(std::string_view text, AdBehaviour& behaviour, std::string& error) {
    static const std::pair<std::string_view, AdBehaviour> names[] = {
        {"fill", AdBehaviour::Fill},
        {"nofill", AdBehaviour::NoFill},
        {"fail-load", AdBehaviour::FailLoad},
        {"fail-show", AdBehaviour::FailShow},
    };
    // The match is exact and case-sensitive. `behaviour` is written only on a match, so a default
    // set by the caller survives a bad text.
    for (const auto& [name, value] : names) {
        if (text == name) {
            behaviour = value;
            return true;
        }
    }
    error = "bad ad behaviour \"" + std::string(text) +
            "\": expected fill, nofill, fail-load or fail-show";
    return false;
}

LocalAdNetwork::LocalAdNetwork(engine::Runtime& runtime, AdBehaviour behaviour)
    : runtime_(runtime), behaviour_(behaviour) {}

// The flag is cleared before the overlay is destroyed, so a guarded action that runs in between
// does nothing.
LocalAdNetwork::~LocalAdNetwork() {
    *alive_ = false;
    if (GameObject* overlay = Overlay())
        overlay->Destroy();
}

AdInfo LocalAdNetwork::InfoFor(const std::string& unit) {
    return {"LocalNetwork", unit, "REWARDED", kRevenue};
}

// Holds alive_ weakly: the lock fails once the flag is freed, and the flag itself covers the time
// while the destructor is still running.
std::function<void()> LocalAdNetwork::Guarded(std::function<void()> action) const {
    return [alive = std::weak_ptr<bool>(alive_), action = std::move(action)] {
        if (auto a = alive.lock(); a && *a)
            action();
    };
}

void LocalAdNetwork::Later(double seconds, std::function<void()> action) {
    RunLater(runtime_, seconds, Guarded(std::move(action)));
}

void LocalAdNetwork::OnSdkInitialized(std::function<void()> handler) {
    onInitialized_ = std::move(handler);
}

// The handler is looked up when the next frame runs, so one registered after this call but before
// that frame is still told.
void LocalAdNetwork::Initialize() {
    Later(0, [this] { Call(onInitialized_); });
}

// Results go to whichever set is installed when they are delivered, so an ad requested under the
// old callbacks reports to the new ones.
void LocalAdNetwork::SetRewardedCallbacks(RewardedCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
}

void LocalAdNetwork::LoadRewardedAd(const std::string& unit) {
    UnitState& state = units_[unit];
    // A repeated request gets no callback of its own: two calls within the load time give one
    // result.
    if (state.loading || state.ready)
        return;
    state.loading = true;
    Later(kLoadSeconds, [this, unit] { FinishLoad(unit); });
}

void LocalAdNetwork::FinishLoad(const std::string& unit) {
    UnitState& state = units_[unit];
    // Cleared before the callbacks, so a loadFailed handler can ask for the same unit again at
    // once; LoadRewardedAd would otherwise take it as still loading and return.
    state.loading = false;
    switch (behaviour_) {
        case AdBehaviour::Fill:
        case AdBehaviour::FailShow:
            // FailShow loads just like Fill and fails only in ShowRewardedAd. The unit is ready
            // before the call, so the loaded handler can show it straight away.
            state.ready = true;
            Call(callbacks_.loaded, unit, InfoFor(unit));
            break;
        case AdBehaviour::NoFill:
            Call(callbacks_.loadFailed, unit, AdError{kNoFillCode, "no fill"});
            break;
        case AdBehaviour::FailLoad:
            Call(callbacks_.loadFailed, unit, AdError{kLoadFailedCode, "ad failed to load"});
            break;
    }
}

bool LocalAdNetwork::IsRewardedAdReady(const std::string& unit) const {
    auto it = units_.find(unit);
    return it != units_.end() && it->second.ready;
}

void LocalAdNetwork::ShowRewardedAd(const std::string& unit, const std::string&,
                                    const std::string&) {
    UnitState& state = units_[unit];
    // showPending_ covers the frame between accepting a show and the overlay existing: if two
    // ready units are shown in the same frame, the second is refused here. A refused ad is not
    // used up and stays ready.
    if (!state.ready || IsShowing() || showPending_) {
        Later(0, [this, unit] {
            Call(callbacks_.displayFailed, unit, AdError{kNotReadyCode, "no ad ready to show"},
                 InfoFor(unit));
        });
        return;
    }
    // A shown ad is used up, whether or not it reaches the screen.
    state.ready = false;
    if (behaviour_ == AdBehaviour::FailShow) {
        Later(0, [this, unit] {
            Call(callbacks_.displayFailed, unit,
                 AdError{kDisplayFailedCode, "ad failed to display"}, InfoFor(unit));
        });
        return;
    }
    showPending_ = true;
    Later(0, [this, unit] {
        // The overlay opens in this same step, so from here on IsShowing takes over in refusing a
        // second show.
        showPending_ = false;
        OpenOverlay(unit);
        Call(callbacks_.displayed, unit, InfoFor(unit));
        Call(callbacks_.revenuePaid, unit, InfoFor(unit));
    });
}

void LocalAdNetwork::OpenOverlay(const std::string& unit) {
    GameObject* overlay = runtime_.CreateObject(kOverlayName);
    runtime_.MarkSurvivor(overlay);
    overlay->SetAsLastSibling();
    overlay->AddComponent<engine::Canvas>();
    // The shade is a raycast target over the whole screen, so no tap reaches the scene below.
    overlay->AddComponent<engine::Image>(engine::Sprite{}, Color::Hex(0x0b0820, 0.88f));

    engine::ShapeStyle cardStyle;
    cardStyle.cornerRadius = 48;
    cardStyle.top = Color::Hex(0x6a4cff);
    cardStyle.bottom = Color::Hex(0x2a1a70);
    cardStyle.shadowBlur = 24;
    GameObject* card = Place(overlay, "Card", {0.5f, 0.5f}, {0, 0}, {840, 1080});
    card->AddComponent<engine::Image>(engine::Sprite::Shape(cardStyle));
    auto* body = card->AddComponent<engine::Button>();
    body->pressScale = 1.0f;
    body->AddListener(Guarded([this, unit] { Call(callbacks_.clicked, unit, InfoFor(unit)); }));

    AddLabel(Place(card, "Title", {0.5f, 1}, {0, -110}, {760, 110}), "Rewarded video", 64,
             Color::White());
    auto* picture = Place(card, "Picture", {0.5f, 0.5f}, {0, 90}, {320, 300})
                        ->AddComponent<engine::Image>(engine::Sprite::Emoji("🎬"));
    // Keeps the picture from catching taps meant for the card's click listener.
    picture->raycastTarget = false;
    engine::Text* counter = AddLabel(Place(card, "Countdown", {0.5f, 0.5f}, {0, -170}, {400, 150}),
                                     std::to_string(kCountdownSeconds), 120, Color::White());

    engine::ShapeStyle closeStyle;
    closeStyle.cornerRadius = 60;
    closeStyle.top = Color::White();
    closeStyle.bottom = Color::Hex(0xe6e0ff);
    GameObject* close = Place(card, "CloseButton", {0.5f, 0}, {0, 120}, {460, 130});
    close->AddComponent<engine::Image>(engine::Sprite::Shape(closeStyle));
    close->AddComponent<engine::Button>()->AddListener(
        Guarded([this, unit] { CloseOverlay(unit); }));
    AddLabel(Place(close, "Label", {0.5f, 0.5f}, {0, 0}, {400, 110}), "Close", 56,
             Color::Hex(0x2a1a70));
    // Hidden until RewardEarned, so the player cannot close the ad before the countdown ends.
    close->SetActive(false);

    overlay_ = engine::ObjectRef(overlay);
    body->StartRoutine(
        Countdown(counter, kCountdownSeconds, Guarded([this, unit] { RewardEarned(unit); })));
}

// If the overlay was destroyed before the countdown ended, no reward is given. The child paths
// must match the names used in OpenOverlay.
void LocalAdNetwork::RewardEarned(const std::string& unit) {
    GameObject* overlay = Overlay();
    if (!overlay)
        return;
    if (GameObject* counter = overlay->FindChild("Card/Countdown"))
        counter->SetActive(false);
    if (GameObject* close = overlay->FindChild("Card/CloseButton"))
        close->SetActive(true);
    Call(callbacks_.received, unit, AdReward{"reward", 1}, InfoFor(unit));
}

void LocalAdNetwork::CloseOverlay(const std::string& unit) {
    GameObject* overlay = Overlay();
    if (!overlay)
        return;
    overlay->Destroy();
    // Reset at once, so a repeated tap finds no overlay and `hidden` is reported once. By the time
    // that callback runs, IsShowing is false and its handler can show another ready ad.
    overlay_.Reset();
    Later(0, [this, unit] { Call(callbacks_.hidden, unit, InfoFor(unit)); });
}

}  // namespace platform

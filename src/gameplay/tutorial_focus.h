#pragma once

#include "engine/core/object.h"

namespace engine {
class Animator;
}

namespace game {

// The tutorial's focus layer: a full-screen dim that swallows every press outside the booster
// button it holds, a pointing hand above that button, and the button's "Click" pulse repeated
// while it waits to be used.
class TutorialFocus : public engine::Component {
public:
    // Seconds between two "Click" pulses of the focused button.
    float clickPeriod = 1.2f;
    engine::GameObject* hand = nullptr;
    // The light under the focused button.
    engine::GameObject* ring = nullptr;

    // Points at `button`, now a child of this layer, and keeps pulsing it through `animator`.
    void Point(engine::GameObject* button, engine::Animator* animator);
    // Stops pulsing; the layer is hidden by its owner.
    void Release();
    engine::Animator* Pulsing() const { return pulsing; }

    void Update() override;

private:
    engine::Animator* pulsing = nullptr;
    float untilClick = 0.0f;
};

// Builds the hidden focus layer under `view`; it must be drawn over the HUD and the tray and
// under the popups.
engine::GameObject* BuildFocusParent(engine::GameObject* view);

}  // namespace game

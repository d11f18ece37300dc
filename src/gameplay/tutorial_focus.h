#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/widget.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

// The tutorial's focus layer: a full-screen dim that swallows every press outside what it holds
// (a booster button, a card or the tray), a pointing hand above it, the button's "Click" pulse
// repeated while it waits to be used, and the coach marks' short line.
class TutorialFocus : public engine::Widget {
public:
    // Seconds between two "Click" pulses of the focused button.
    float clickPeriod = 1.2f;
    engine::GameObject* hand = nullptr;
    // The light under the focused button.
    engine::GameObject* ring = nullptr;

    // The coach mark's line and its pill.
    engine::GameObject* coach = nullptr;
    engine::Text* coachText = nullptr;
    // Set while a coach mark waits for any press on the dim; it runs once.
    std::function<void()> onTap;

    // Points at `button`, now a child of this layer, and keeps pulsing it through `animator`.
    void Point(engine::GameObject* button, engine::Animator* animator);
    // Lights `target`, now a child of this layer, without a hand.
    void Light(engine::GameObject* target);
    // The coach line, centred `above` layer units over `target`; empty text hides it.
    void Say(const std::string& text, engine::GameObject* target, float above);
    // Stops pulsing; the layer is hidden by its owner.
    void Release();
    engine::Animator* Pulsing() const { return pulsing; }

    void Update() override;

    bool AcceptsPointer() const override { return Enabled() && bool(onTap); }
    bool Focusable() const override { return Enabled() && bool(onTap); }
    void PointerUp(engine::Vec2 world, bool over) override;
    bool KeyDown(engine::Key key, bool shift) override;
    // A scripted press: the same as a tap on the dim.
    bool TryPress() override;

private:
    void Tapped();
    // `target`'s size in this layer's units.
    engine::Vec2 SizeInLayer(const engine::GameObject* target) const;
    engine::Animator* pulsing = nullptr;
    float untilClick = 0.0f;
};

// Builds the hidden focus layer under `view`; it must be drawn over the HUD and the tray and
// under the popups.
engine::GameObject* BuildFocusParent(engine::GameObject* view);

}  // namespace game

#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine {

// A pressable widget. Its target image is tinted by state (normal, pressed, disabled) and the
// object shrinks slightly while held. Listeners run on release over the button, or on TryPress
// (keyboard, test driver).
class Button : public Selectable {
public:
    // Scale while held, relative to the object's resting scale.
    float pressScale = 0.94f;
    // Played on every click; when empty, the runtime's default press sound (UiInput) plays.
    std::function<void()> onPressSound;
    // Set false for a button that must stay silent even when a default sound is set.
    bool playPressSound = true;

    // Adds a listener; it lives as long as the button.
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Runs the press sound and the listeners as a click would (if interactable and active).
    void Click();

    bool TryPress() override;
    void Awake() override;
    void OnDisable() override;

    // Pointer state, driven by the input router.
    void SetHeld(bool held);
    bool Held() const { return held_; }

    void PointerDown(Vec2 world) override;
    void PointerDrag(Vec2 world, bool over) override;
    void PointerUp(Vec2 world, bool over) override;
    void PointerCancel() override { SetHeld(false); }

private:
    std::vector<std::function<void()>> listeners_;
    bool held_ = false;
    Vec2 restingScale_{1, 1};
};

}  // namespace engine

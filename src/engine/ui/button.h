#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Image;

// A pressable widget. Its target image is tinted by state (normal, pressed, disabled) and the
// object shrinks slightly while held. Listeners run on release over the button, or on TryPress.
class Button : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor = Color::Hex(0xdddddd);
    Color disabledColor = Color::Hex(0xa0a0a0, 0.6f);
    // Scale while held, relative to the object's resting scale.
    float pressScale = 0.94f;
    // The image tinted by state; the object's own Image when left empty.
    Image* targetGraphic = nullptr;

    // Adds a listener; it lives as long as the button.
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Runs the listeners as a click would (if interactable and active).
    void Click();

    bool TryPress() override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Pointer state, driven by the input router.
    void SetHeld(bool held);
    bool Held() const { return held_; }

private:
    std::vector<std::function<void()>> listeners_;
    bool held_ = false;
    Vec2 restingScale_{1, 1};
    Color lastTint_ = Color::White();
};

}  // namespace engine

#include "engine/ui/button.h"

#include "engine/core/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"

namespace engine {

void Button::Awake() {
    restingScale_ = Object().rect.localScale;
}

void Button::Click() {
    if (!interactable || !Enabled() || !Object().ActiveInHierarchy())
        return;
    if (playPressSound) {
        if (onPressSound) {
            onPressSound();
        } else if (UiInput* input = GetRuntime().FindSystem<UiInput>()) {
            input->PlayDefaultPressSound();
        }
    }
    // A listener may clear or replace the list (a popup rebinding its buttons).
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        listener();
}

bool Button::TryPress() {
    if (!interactable)
        return false;
    Click();
    return true;
}

void Button::SetHeld(bool held) {
    if (held == held_)
        return;
    if (held)
        restingScale_ = Object().rect.localScale;
    held_ = held;
    SetPressedLook(held);
    Object().SetLocalScale(held ? restingScale_ * pressScale : restingScale_);
    ApplyTint();
}

void Button::OnDisable() {
    SetHeld(false);
}

void Button::PointerDown(Vec2) {
    SetHeld(true);
}

// Sliding off lets the button go; sliding back holds it again, as phones do.
void Button::PointerDrag(Vec2, bool over) {
    SetHeld(over);
}

void Button::PointerUp(Vec2, bool over) {
    const bool wasHeld = held_;
    SetHeld(false);
    if (over && wasHeld)
        Click();
}

}  // namespace engine

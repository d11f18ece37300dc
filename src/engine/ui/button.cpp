#include "engine/ui/button.h"

#include "engine/ui/image.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = Object().GetComponent<Image>();
    restingScale_ = Object().rect.localScale;
}

void Button::Click() {
    if (!interactable || !Enabled() || !Object().ActiveInHierarchy()) return;
    // A listener may clear or replace the list (a popup rebinding its buttons).
    const auto listeners = listeners_;
    for (const auto& listener : listeners) listener();
}

bool Button::TryPress() {
    if (!interactable) return false;
    Click();
    return true;
}

void Button::SetHeld(bool held) {
    if (held == held_) return;
    if (held) restingScale_ = Object().rect.localScale;
    held_ = held;
    Object().rect.localScale = held ? restingScale_ * pressScale : restingScale_;
}

void Button::OnDisable() { SetHeld(false); }

void Button::Update() {
    if (!targetGraphic) return;
    const Color tint = !interactable ? disabledColor : held_ ? pressedColor : normalColor;
    // Only the state tint is ours: game code may recolour the image between state changes.
    if (tint != lastTint_) {
        targetGraphic->color = tint;
        lastTint_ = tint;
    }
}

}  // namespace engine

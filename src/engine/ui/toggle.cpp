/*
 * Flips a state by tap or TryPress and shows it through the checkmark. The state and checkmark are
 * updated before listeners run. During a press, the pressed look also records whether the pointer
 * is still over the toggle.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_)
        return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowCheckmark();
}

void Toggle::ShowCheckmark() {
    if (checkmark && !checkmark->IsDestroying())
        checkmark->SetActive(isOn_);
}

bool Toggle::TryPress() {
    if (!interactable || !Object().ActiveInHierarchy())
        return false;
    Flip();
    return true;
}

void Toggle::PointerDown(Vec2) {
    SetPressedLook(true);
    ApplyTint();
}

void Toggle::PointerDrag(Vec2, bool over) {
    SetPressedLook(over);
    ApplyTint();
}

void Toggle::PointerUp(Vec2, bool over) {
    // Read first, because PointerCancel clears it.
    const bool wasPressed = PressedLook();
    PointerCancel();
    if (over && wasPressed)
        Flip();
}

void Toggle::PointerCancel() {
    SetPressedLook(false);
    ApplyTint();
}

}  // namespace engine

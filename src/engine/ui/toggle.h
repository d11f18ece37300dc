#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// An on/off switch. Its checkmark object is shown while on. A tap (release over it), Enter or
// Space flips it.
class Toggle : public Selectable {
public:
    // Shown while on, hidden while off.
    GameObject* checkmark = nullptr;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Sets the state and notifies listeners when it changed.
    void SetIsOn(bool on);
    // Sets the state without notifying (loading saved settings).
    void SetIsOnWithoutNotify(bool on);
    void Flip() { SetIsOn(!isOn_); }

    void Start() override { ShowCheckmark(); }
    bool TryPress() override;
    void PointerDown(Vec2 world) override;
    void PointerDrag(Vec2 world, bool over) override;
    void PointerUp(Vec2 world, bool over) override;
    void PointerCancel() override;

private:
    void ShowCheckmark();
    bool isOn_ = false;
};

}  // namespace engine

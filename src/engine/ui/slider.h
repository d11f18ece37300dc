#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A horizontal slider with a value from 0 to 1. A press anywhere on the track jumps the value
// there and dragging follows the pointer. The fill object's right anchor and the handle's
// anchors follow the value, so both are laid out inside their parents' rectangles.
class Slider : public Selectable {
public:
    // Stretches from its parent's left edge to the value.
    GameObject* fill = nullptr;
    // Sits at the value along its parent's width; that parent is the track a press maps onto.
    GameObject* handle = nullptr;
    // How far Left/Right move the value while focused.
    float keyStep = 0.1f;
    UiEvent<float> onValueChanged;

    float Value() const { return value_; }
    // Clamps to 0..1, moves fill and handle, and notifies listeners when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    void Start() override { Layout(); }
    bool KeepsDrag() const override { return true; }
    void PointerDown(Vec2 world) override;
    void PointerDrag(Vec2 world, bool over) override;
    void PointerUp(Vec2 world, bool over) override;
    void PointerCancel() override;
    bool KeyDown(Key key, bool shift) override;

    // The value a pointer at this world point stands for.
    float ValueAt(Vec2 world) const;

private:
    void Layout();
    float value_ = 0.0f;
};

}  // namespace engine

/*
 * Turns presses, drags and arrow keys into a value from 0 to 1 and anchors the fill and handle to
 * it. SetValue stores and lays out before it notifies, so listeners find the slider already moved.
 */
#include "engine/ui/slider.h"

#include <algorithm>

namespace engine {

void Slider::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    // Compared after clamping, so stepping past an end, such as 1.0 + 0.1, notifies nobody.
    if (value_ != before)
        onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    Layout();
}

void Slider::Layout() {
    if (fill && !fill->IsDestroying()) {
        fill->SetAnchors({0.0f, fill->rect.anchorMin.y}, {value_, fill->rect.anchorMax.y});
    }
    if (handle && !handle->IsDestroying()) {
        handle->SetAnchors({value_, handle->rect.anchorMin.y}, {value_, handle->rect.anchorMax.y});
    }
}

float Slider::ValueAt(Vec2 world) const {
    // The handle moves with the value, so its parent is measured instead; without one, the
    // slider's own rectangle serves.
    const GameObject* track = handle && handle->Parent() ? handle->Parent() : &Object();
    const Vec2 local = track->WorldToLocal(world);
    const Rect r = track->LocalRect();
    // A track without width keeps the current value and avoids dividing by zero.
    if (r.width <= 0.0f)
        return value_;
    // With r.x = -100 and a width of 200, local x = 50 gives 150 / 200 = 0.75.
    return std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
}

void Slider::PointerDown(Vec2 world) {
    SetPressedLook(true);
    ApplyTint();
    SetValue(ValueAt(world));
}

void Slider::PointerDrag(Vec2 world, bool) {
    SetValue(ValueAt(world));
}

void Slider::PointerUp(Vec2 world, bool) {
    SetValue(ValueAt(world));
    PointerCancel();
}

void Slider::PointerCancel() {
    SetPressedLook(false);
    ApplyTint();
}

bool Slider::KeyDown(Key key, bool) {
    if (!interactable)
        return false;
    if (key == Key::Left) {
        SetValue(value_ - keyStep);
        return true;
    }
    if (key == Key::Right) {
        SetValue(value_ + keyStep);
        return true;
    }
    return false;
}

}  // namespace engine

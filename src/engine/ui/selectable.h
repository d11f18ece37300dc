#pragma once

#include "engine/core/object.h"
#include "engine/ui/widget.h"

namespace engine {

class Image;

// A widget with an interactable flag and a target image tinted by state (normal, pressed,
// disabled). The tint multiplies the image's own colour, so game code may recolour the image at
// any time and the state look stays on top of the new colour.
class Selectable : public Widget {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor = Color::Hex(0xdddddd);
    Color disabledColor = Color::Hex(0xa0a0a0, 0.6f);
    // The image tinted by state; the object's own Image when left empty.
    Image* targetGraphic = nullptr;

    void Update() override;
    bool AcceptsPointer() const override { return interactable && Enabled(); }
    bool Focusable() const override { return interactable && Enabled(); }

protected:
    void SetPressedLook(bool pressed) { pressedLook_ = pressed; }
    bool PressedLook() const { return pressedLook_; }
    // Writes the state tint now if it changed.
    void ApplyTint();

private:
    bool pressedLook_ = false;
    bool lookedForGraphic_ = false;
    bool written_ = false;
    Color baseColor_ = Color::White();
    Color lastWritten_ = Color::White();
};

}  // namespace engine

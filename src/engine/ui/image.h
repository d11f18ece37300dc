#pragma once

#include "engine/core/object.h"
#include "engine/ui/sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial360 };

// Draws a sprite over its object's rectangle, tinted, optionally only partly filled.
class Image : public Component {
public:
    Image() = default;
    explicit Image(Sprite s, Color tint = Color::White()) : sprite(std::move(s)), color(tint) {}

    Sprite sprite;
    Color color = Color::White();
    // 0..1; how much of the picture shows under a fill method (from the left, or clockwise
    // from the top for radial).
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    // Emoji keep their aspect ratio inside the rectangle.
    bool preserveAspect = true;
    // Whether a tap on this picture counts as a tap on its object (and blocks what lies under).
    bool raycastTarget = true;

    // Sizes the object to the picture's natural size (emoji: 136 x 128 units).
    void SetNativeSize();
};

}  // namespace engine

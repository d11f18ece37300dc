#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/ui/sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial360 };

// Draws a sprite over its object's rectangle, tinted, optionally only partly filled. What it
// draws is read from the fields and changed through the setters, which tell the runtime that
// the picture changed.
class Image : public Component {
public:
    Image() : Component(DrawRole::Image) {}
    explicit Image(Sprite s, Color tint = Color::White()) : Image() {
        SetSprite(std::move(s));
        SetColor(tint);
    }

    const Sprite& sprite = sprite_;
    const Color& color = color_;
    // 0..1; how much of the picture shows under a fill method (from the left, or clockwise
    // from the top for radial).
    const float& fillAmount = fillAmount_;
    const FillMethod& fillMethod = fillMethod_;
    // Emoji keep their aspect ratio inside the rectangle.
    const bool& preserveAspect = preserveAspect_;
    // Whether a tap on this picture counts as a tap on its object (and blocks what lies under).
    bool raycastTarget = true;

    void SetSprite(Sprite sprite);
    void SetColor(Color color);
    // Only the alpha of the tint.
    void SetAlpha(float alpha);
    void SetFillAmount(float amount);
    void SetFillMethod(FillMethod method);
    void SetPreserveAspect(bool preserve);
    // HashSprite(sprite), kept since the sprite last changed.
    uint64_t SpriteHash() const { return spriteHash_; }

    // Sizes the object to the picture's natural size (emoji: 136 x 128 units).
    void SetNativeSize();

private:
    Sprite sprite_;
    uint64_t spriteHash_ = HashSprite(Sprite{});
    Color color_ = Color::White();
    float fillAmount_ = 1.0f;
    FillMethod fillMethod_ = FillMethod::None;
    bool preserveAspect_ = true;
};

}  // namespace engine

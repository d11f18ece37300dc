#pragma once

#include <cstdint>
#include <string>

#include "engine/core/object.h"

namespace engine {

class TextMetrics;

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

// A line or paragraph of UTF-8 text laid out in its object's rectangle, in the game's font. What
// it draws is read from the fields and changed through the setters, which tell the runtime that
// the picture changed.
class Text : public Component {
public:
    Text() : Component(DrawRole::Text) { Rehash(); }
    explicit Text(std::string t, float size = 48.0f, Color c = Color::Hex(0x3b2f4a))
        : Component(DrawRole::Text), text_(std::move(t)), fontSize_(size), color_(c) {
        Rehash();
    }

    const std::string& text = text_;
    const float& fontSize = fontSize_;  // in layout units
    const Color& color = color_;
    const TextAlign& alignment = alignment_;
    const bool& wrap = wrap_;
    // Shrinks the font (never below minFontSize) until the text fits its rectangle.
    const bool& bestFit = bestFit_;
    const float& minFontSize = minFontSize_;
    const float& outlineWidth = outlineWidth_;  // 0 = none
    const Color& outlineColor = outlineColor_;
    const bool& shadow = shadow_;
    const Color& shadowColor = shadowColor_;
    const Vec2& shadowOffset = shadowOffset_;
    bool raycastTarget = false;

    void SetText(std::string text);
    void SetFontSize(float size);
    void SetColor(Color color);
    // Only the alpha of the colour.
    void SetAlpha(float alpha);
    void SetAlignment(TextAlign alignment);
    void SetWrap(bool wrap);
    void SetBestFit(bool bestFit);
    void SetMinFontSize(float size);
    void SetOutlineWidth(float width);
    void SetOutlineColor(Color color);
    void SetShadow(bool shadow);
    void SetShadowColor(Color color);
    void SetShadowOffset(Vec2 offset);

    // A hash of everything above that shows, kept since the text last changed.
    uint64_t ContentHash() const { return hash_; }
    // FitFontSize for this text in `area`, kept until the text, the area or the metrics change.
    float FittedFontSize(Vec2 area, const TextMetrics& metrics) const;

private:
    template <typename T>
    void Change(T& field, T value);
    void Rehash();

    std::string text_;
    float fontSize_ = 48.0f;
    Color color_ = Color::Hex(0x3b2f4a);
    TextAlign alignment_ = TextAlign::Center;
    bool wrap_ = false;
    bool bestFit_ = false;
    float minFontSize_ = 18.0f;
    float outlineWidth_ = 0.0f;
    Color outlineColor_ = Color::Hex(0xffffff);
    bool shadow_ = false;
    Color shadowColor_ = Color::Hex(0x000000, 0.3f);
    Vec2 shadowOffset_{0.0f, -4.0f};
    uint64_t hash_ = 0;

    mutable bool fitValid_ = false;
    mutable Vec2 fitArea_{};
    mutable const TextMetrics* fitMetrics_ = nullptr;
    mutable uint64_t fitGeneration_ = 0;
    mutable float fitSize_ = 0.0f;
};

}  // namespace engine

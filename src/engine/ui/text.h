#pragma once

#include <string>

#include "engine/core/object.h"

namespace engine {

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

// A line or paragraph of UTF-8 text laid out in its object's rectangle, in the game's font.
class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string t, float size = 48.0f, Color c = Color::Hex(0x3b2f4a))
        : text(std::move(t)), fontSize(size), color(c) {}

    std::string text;
    float fontSize = 48.0f;  // in layout units
    Color color = Color::Hex(0x3b2f4a);
    TextAlign alignment = TextAlign::Center;
    bool wrap = false;
    // Shrinks the font (never below minFontSize) until the text fits its rectangle.
    bool bestFit = false;
    float minFontSize = 18.0f;
    float outlineWidth = 0.0f;  // 0 = none
    Color outlineColor = Color::Hex(0xffffff);
    bool shadow = false;
    Color shadowColor = Color::Hex(0x000000, 0.3f);
    Vec2 shadowOffset{0.0f, -4.0f};
    bool raycastTarget = false;
};

}  // namespace engine

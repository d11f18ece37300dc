#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

// How a generated shape looks: a rounded rectangle (or a circle) with an optional vertical
// gradient, border and soft shadow. The renderer caches each distinct style as a texture.
struct ShapeStyle {
    bool circle = false;
    float cornerRadius = 0.0f;  // in layout units of the object using it
    Color top = Color::White();
    Color bottom = Color::White();  // equal to top for a flat fill
    float borderWidth = 0.0f;
    Color border = Color::Clear();
    float shadowBlur = 0.0f;  // 0 = no shadow
    Vec2 shadowOffset{0.0f, -6.0f};
    Color shadowColor = Color::Hex(0x000000, 0.25f);

    bool operator==(const ShapeStyle&) const = default;
};

// What an Image shows: nothing (a plain tinted rectangle), an emoji picture by its UTF-8 text
// ("🍎", "❤️"), or a generated shape.
struct Sprite {
    enum class Kind { None, Emoji, Shape };
    Kind kind = Kind::None;
    std::string emoji;
    ShapeStyle shape;

    static Sprite Emoji(std::string utf8) {
        Sprite s;
        s.kind = Kind::Emoji;
        s.emoji = std::move(utf8);
        return s;
    }
    static Sprite Shape(const ShapeStyle& style) {
        Sprite s;
        s.kind = Kind::Shape;
        s.shape = style;
        return s;
    }
    bool operator==(const Sprite&) const = default;
};

// A hash of everything a sprite shows, for the draw list and the renderer's picture caches;
// whoever keeps a sprite computes it when the sprite changes, not each time it is drawn.
uint64_t HashSprite(const Sprite& sprite);

}  // namespace engine

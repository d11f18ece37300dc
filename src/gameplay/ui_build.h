/*
 * Small helpers that build UI objects in code: names, placement, shape styles, panels, pictures
 * and text. Emoji and Label create a child centred on its parent through Place, and Title is a
 * Label with a rim and shadow. Those that add a component return it, so the caller can go on
 * adjusting it.
 */
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game::ui_build {

using engine::Color;
using engine::GameObject;
using engine::ShapeStyle;
using engine::Vec2;

// "Star0", "Slot3": a name with a number, built by appending.
inline std::string Numbered(std::string prefix, int n, const char* suffix = "") {
    // `prefix` is the function's own copy, so appending leaves the caller's string as it was.
    prefix += std::to_string(n);
    prefix += suffix;
    return prefix;
}

// Anchors an object to one point of its parent (fractions, as anchors are) and places it there.
inline GameObject* Place(GameObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
    // With both anchors on one point nothing stretches with the parent, so the size delta is the
    // object's whole size.
    o->SetAnchors(anchor, anchor);
    o->SetAnchoredPosition(position);
    o->SetSizeDelta(size);
    return o;
}

// `shadow` sets only the blur; the offset and colour are the same for every style until the caller
// changes them.
inline ShapeStyle Rounded(float radius, Color top, Color bottom, float border = 0.0f,
                          Color borderColor = Color::Clear(), float shadow = 0.0f) {
    ShapeStyle s;
    s.cornerRadius = radius;
    s.top = top;
    s.bottom = bottom;
    s.borderWidth = border;
    s.border = borderColor;
    s.shadowBlur = shadow;
    s.shadowOffset = {0.0f, -6.0f};
    s.shadowColor = Color::Hex(0x1d2a5a, 0.28f);
    return s;
}

inline engine::Image* Panel(GameObject* o, const ShapeStyle& style, bool raycast = false) {
    auto* image = o->AddComponent<engine::Image>(engine::Sprite::Shape(style));
    // Off unless asked for, so a decorative panel does not catch presses meant for something else.
    image->raycastTarget = raycast;
    return image;
}

inline engine::Image* Emoji(GameObject* parent, const std::string& name, const std::string& emoji,
                            Vec2 position, Vec2 size) {
    GameObject* o = Place(parent->CreateChild(name), {0.5f, 0.5f}, position, size);
    auto* image = o->AddComponent<engine::Image>(engine::Sprite::Emoji(emoji));
    image->raycastTarget = false;
    return image;
}

inline engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text,
                           float size, Color color, Vec2 position, Vec2 box) {
    GameObject* o = Place(parent->CreateChild(name), {0.5f, 0.5f}, position, box);
    auto* label = o->AddComponent<engine::Text>(text, size, color);
    // Lets a long text shrink to stay inside `box`, which makes `size` the wanted size and not a
    // fixed one.
    label->SetBestFit(true);
    return label;
}

// White text with a dark rim, readable over any colour.
inline engine::Text* Title(GameObject* parent, const std::string& name, const std::string& text,
                           float size, Vec2 position, Vec2 box, Color rim = Color::Hex(0x3d2c6b)) {
    engine::Text* label = Label(parent, name, text, size, Color::White(), position, box);
    label->SetOutlineWidth(4.0f);
    label->SetOutlineColor(rim);
    label->SetShadow(true);
    return label;
}

}  // namespace game::ui_build

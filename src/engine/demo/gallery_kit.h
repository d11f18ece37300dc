#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace engine {

class Button;

// The gallery's look and its small builders. Everything is placed in a parent laid out from its
// top-left corner: x to the right, y down from the top, in layout units.
namespace gallery_kit {

inline constexpr Color kInk = Color::Hex(0x3b2f4a);
inline constexpr Color kMuted = Color::Hex(0x7a6a8a);
inline constexpr Color kAccent = Color::Hex(0x8a6ad0);
inline constexpr Color kAccentSoft = Color::Hex(0xd9cdee);
inline constexpr Color kShadow = Color::Hex(0x6a4c80, 0.18f);

// A rounded shape with a vertical gradient, optional border and soft shadow.
ShapeStyle Rounded(float radius, Color top, Color bottom, float border = 0.0f,
                   Color borderColor = Color::Clear(), float shadow = 0.0f);
// Places `object` at (x, y-from-top) in its parent with the given size.
void Place(GameObject* object, float x, float yTop, float width, float height);
GameObject* Shape(GameObject* parent, const std::string& name, const ShapeStyle& style, float x,
                  float yTop, float width, float height, bool raycast = false);
GameObject* Label(GameObject* parent, const std::string& name, const std::string& text, float size,
                  Color color, TextAlign align, float x, float yTop, float width, float height);
// A white card with a heading at its top left.
GameObject* Card(GameObject* parent, const std::string& name, const std::string& heading,
                 float yTop, float height);
// A button with a rounded face and a centred label child named "Label".
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& text,
                   const ShapeStyle& face, Color textColor, float x, float yTop, float width,
                   float height);
GameObject* Emoji(GameObject* parent, const std::string& name, const std::string& utf8, float x,
                  float yTop, float width, float height);

}  // namespace gallery_kit
}  // namespace engine

/*
 * Small helpers that create a child object, position it from its parent's top left corner and give
 * it an image or text. Shape, Label and Emoji all go through Place; Card and MakeButton are built
 * on Shape, so they share its coordinates.
 */
#include "engine/demo/gallery_kit.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace engine::gallery_kit {

// The shadow's offset and colour are fixed here and only its blur varies. The circle flag is left
// alone, so callers wanting a round shape set it on the result.
ShapeStyle Rounded(float radius, Color top, Color bottom, float border, Color borderColor,
                   float shadow) {
    ShapeStyle s;
    s.cornerRadius = radius;
    s.top = top;
    s.bottom = bottom;
    s.borderWidth = border;
    s.border = borderColor;
    s.shadowBlur = shadow;
    s.shadowOffset = {0.0f, -6.0f};
    s.shadowColor = kShadow;
    return s;
}

// Anchor and pivot are both the parent's or object's top left corner, and y grows upwards, hence
// the minus: yTop 130 becomes -130. As the anchor is a single point, the size delta is the full
// size.
void Place(GameObject* object, float x, float yTop, float width, float height) {
    object->SetAnchor({0, 1});
    object->SetPivot({0, 1});
    object->SetAnchoredPosition({x, -yTop});
    object->SetSizeDelta({width, height});
}

GameObject* Shape(GameObject* parent, const std::string& name, const ShapeStyle& style, float x,
                  float yTop, float width, float height, bool raycast) {
    GameObject* o = parent->CreateChild(name);
    Place(o, x, yTop, width, height);
    o->AddComponent<Image>(Sprite::Shape(style))->raycastTarget = raycast;
    return o;
}

GameObject* Label(GameObject* parent, const std::string& name, const std::string& text, float size,
                  Color color, TextAlign align, float x, float yTop, float width, float height) {
    GameObject* o = parent->CreateChild(name);
    Place(o, x, yTop, width, height);
    o->AddComponent<Text>(text, size, color)->SetAlignment(align);
    return o;
}

// Spans 40 to 1040 across. The heading ends 16 + 40 = 56 units below the card's top, so callers
// should start their content lower than that.
GameObject* Card(GameObject* parent, const std::string& name, const std::string& heading,
                 float yTop, float height) {
    GameObject* card = Shape(
        parent, name, Rounded(36, Color::White(), Color::Hex(0xfdfbff), 0, Color::Clear(), 18), 40,
        yTop, 1000, height, true);
    Label(card, "Heading", heading, 32, kMuted, TextAlign::Left, 30, 16, 940, 40);
    return card;
}

// The face takes the presses. Its text child must keep the name "Label", by which callers look it
// up. The insets leave a 293 by 120 button a text area of 261 by 108, and best fit means 40 need
// not be the drawn size.
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& text,
                   const ShapeStyle& face, Color textColor, float x, float yTop, float width,
                   float height) {
    GameObject* o = Shape(parent, name, face, x, yTop, width, height, true);
    auto* button = o->AddComponent<Button>();
    GameObject* label = o->CreateChild("Label");
    label->StretchToParent();
    label->SetOffsets({16, 6}, {-16, -6});
    auto* t = label->AddComponent<Text>(text, 40, textColor);
    t->SetBestFit(true);
    return button;
}

GameObject* Emoji(GameObject* parent, const std::string& name, const std::string& utf8, float x,
                  float yTop, float width, float height) {
    GameObject* o = parent->CreateChild(name);
    Place(o, x, yTop, width, height);
    // Purely decorative, so it does not take presses meant for the widget it lies on.
    o->AddComponent<Image>(Sprite::Emoji(utf8))->raycastTarget = false;
    return o;
}

}  // namespace engine::gallery_kit

/*
 * Creates UI objects in layers: Place and Stretch position a child, Fill, Emoji and Label give it
 * something to show, and MakeButton and MakePopup combine them. The Made structs hand back bare
 * pointers to the parts a caller may want to change later.
 */
#include "ui_kit/widgets.h"

#include "engine/ui/modal.h"

namespace game::ui_kit {

// With a single anchor point the size delta is the full size. Sharing the pivot makes position the
// gap between matching corners: anchor {1, 1} with {20, 20} pushes the child 20 past the parent's
// top right corner.
engine::GameObject* Place(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* o = parent->CreateChild(name);
    o->SetAnchor(anchor);
    o->SetPivot(anchor);
    o->SetAnchoredPosition(position);
    o->SetSizeDelta(size);
    return o;
}

engine::GameObject* Stretch(engine::GameObject* parent, const std::string& name, float left,
                            float bottom, float right, float top) {
    engine::GameObject* o = parent->CreateChild(name);
    o->StretchToParent();
    // Insets are given as positive numbers, but the upper corner's offsets grow outwards, hence
    // the minus signs.
    o->SetOffsets({left, bottom}, {-right, -top});
    return o;
}

engine::ShapeStyle Rounded(engine::Color top, engine::Color bottom, float radius, float shadow) {
    engine::ShapeStyle s;
    s.cornerRadius = radius;
    s.top = top;
    s.bottom = bottom;
    s.shadowBlur = shadow;
    s.shadowOffset = {0, -8};
    s.shadowColor = kShadow;
    return s;
}

engine::ShapeStyle PanelStyle() {
    return Rounded(kPanelTop, kPanelBottom, kPanelRadius, 28);
}

engine::Image* Fill(engine::GameObject* object, const engine::ShapeStyle& style) {
    auto* image = object->AddComponent<engine::Image>(engine::Sprite::Shape(style));
    image->SetPreserveAspect(false);
    return image;
}

engine::Image* Emoji(engine::GameObject* parent, const std::string& name, const std::string& emoji,
                     engine::Vec2 anchor, engine::Vec2 position, float size) {
    engine::GameObject* o = Place(parent, name, anchor, position, {size, size});
    auto* image = o->AddComponent<engine::Image>(engine::Sprite::Emoji(emoji));
    // Lets a press reach the button under the icon.
    image->raycastTarget = false;
    return image;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text,
                    float size, engine::Color color, engine::TextAlign align) {
    engine::GameObject* o = Stretch(parent, name);
    auto* label = o->AddComponent<engine::Text>(text, size, color);
    label->SetAlignment(align);
    label->SetBestFit(true);
    // Text that does not fit may shrink to half its size, 72 to 36 for a title.
    label->SetMinFontSize(size * 0.5f);
    return label;
}

MadeButton MakeButton(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor,
                      engine::Vec2 position, engine::Vec2 size, const ButtonLook& look,
                      const std::string& label, const std::string& emoji,
                      std::function<void()> onClick) {
    // made.label stays null when the label is empty, so callers must test it.
    MadeButton made;
    made.object = Place(parent, name, anchor, position, size);
    engine::ShapeStyle style = Rounded(look.top, look.bottom, look.radius);
    style.borderWidth = 5;
    style.border = engine::Color::Hex(0xffffff, 0.55f);
    Fill(made.object, style);
    made.button = made.object->AddComponent<engine::Button>();
    if (onClick)
        made.button->AddListener(std::move(onClick));
    // The button's own handler plays the game's sound; the default press sound would double it.
    made.button->playPressSound = false;
    // A 120-high button gets a 74.4 icon; the cap of 130 takes over from a height of about 210.
    const float iconSize = std::min(size.y * 0.62f, 130.0f);
    float textLeft = 24;
    if (!emoji.empty()) {
        // The icon is anchored at the centre, so this puts its left edge 30 in from the button's
        // left. The text then starts at 40 + iconSize, 10 past the icon. Without a label the icon
        // is centred.
        const float iconX = label.empty() ? 0 : -size.x * 0.5f + 30 + iconSize * 0.5f;
        Emoji(made.object, "Icon", emoji, {0.5f, 0.5f}, {iconX, 0}, iconSize);
        textLeft = 40 + iconSize;
    }
    if (!label.empty()) {
        engine::GameObject* area = Stretch(made.object, "LabelArea", textLeft, 8, 24, 8);
        made.label = Label(area, "Label", label, look.fontSize, look.textColor);
        if (look.textColor == kWhite) {
            made.label->SetShadow(true);
            made.label->SetShadowColor(engine::Color::Hex(0x000000, 0.22f));
        }
    }
    return made;
}

MadePopup MakePopup(engine::GameObject* parent, const std::string& name, engine::Vec2 frameSize,
                    const std::string& title, std::function<void()> onClose) {
    MadePopup made;
    made.root = Stretch(parent, name);
    made.root->AddComponent<engine::Modal>();
    auto* dim = made.root->AddComponent<engine::Image>();
    dim->SetColor(kDim);
    made.frame = Place(made.root, "Frame", {0.5f, 0.5f}, {0, 0}, frameSize);
    Fill(made.frame, PanelStyle());
    // The title leaves 110 free on each side; the close button reaches 100 into the frame (120
    // wide, 20 of it outside), so the two do not overlap.
    engine::GameObject* titleArea =
        Place(made.frame, "TitleArea", {0.5f, 1}, {0, -40}, {frameSize.x - 220, 110});
    made.title = Label(titleArea, "Title", title, kTitleSize, kInk);
    if (onClose) {
        // BackKey finds this button by the path "Frame/ButtonClose", so both names must stay.
        MakeButton(made.frame, "ButtonClose", {1, 1}, {20, 20}, {120, 120}, kCaution, "", "✖️",
                   std::move(onClose));
    }
    made.root->SetActive(false);
    return made;
}

}  // namespace game::ui_kit

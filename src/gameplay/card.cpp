#include "gameplay/card.h"

#include "engine/core/runtime.h"
#include "engine/render/render_layer.h"
#include "ui_kit/style.h"

namespace game {
namespace {

using engine::Color;
using engine::ShapeStyle;

constexpr float kEdge = 9.0f;  // the darker rim below the face that makes a tile look raised
// The picture's box; the emoji's own margin leaves the drawing at about 72% of the face's width.
constexpr engine::Vec2 kIconSize{102.0f, 96.0f};
// A dark copy of the picture, a little larger and lower, outlines pale pictures on the white face.
constexpr engine::Vec2 kHaloSize{110.0f, 104.0f};
constexpr engine::Vec2 kHaloOffset{0.0f, -4.0f};
constexpr Color kHaloTint = Color::Hex(0x2e2450, 0.40f);

// The rim: the game's violet, so the board, the tray and the popups read as one set.
ShapeStyle BaseStyle() {
    ShapeStyle s;
    s.cornerRadius = 20.0f;
    s.top = ui_kit::kTileRimTop;
    s.bottom = ui_kit::kTileRimBottom;
    s.borderWidth = 2.0f;
    s.border = ui_kit::kTileRimBorder;
    s.shadowBlur = 10.0f;
    s.shadowOffset = {0.0f, -6.0f};
    s.shadowColor = Color::Hex(0x2a1a5a, 0.38f);
    return s;
}

// A white face cooling to a faint blue below, so cream and white pictures keep an edge.
ShapeStyle FaceStyle() {
    ShapeStyle s;
    s.cornerRadius = 18.0f;
    s.top = ui_kit::kTileFaceTop;
    s.bottom = ui_kit::kTileFaceBottom;
    s.borderWidth = 2.0f;
    s.border = Color::Hex(0xffffff, 0.95f);
    return s;
}

ShapeStyle ShadeStyle() {
    ShapeStyle s;
    s.cornerRadius = 20.0f;
    s.top = Color::Hex(0x2e2450, 0.36f);
    s.bottom = Color::Hex(0x2e2450, 0.46f);
    return s;
}

// A faint wash over the face with a blurred warm halo around it.
ShapeStyle GlowStyle() {
    ShapeStyle s;
    s.cornerRadius = 22.0f;
    s.top = Color::Hex(0xfffbe0, 0.30f);
    s.bottom = Color::Hex(0xffe9a8, 0.12f);
    s.borderWidth = 4.0f;
    s.border = Color::Hex(0xffd54a, 0.95f);
    s.shadowBlur = 18.0f;
    s.shadowOffset = {0.0f, 0.0f};
    s.shadowColor = Color::Hex(0xffd54a, 0.8f);
    return s;
}

}  // namespace

void Card::Awake() {
    rectTransform = &Object();
    image = Object().GetComponent<engine::Image>();
    button = Object().GetComponent<engine::Button>();
    if (engine::GameObject* icon = Object().FindChild("Face/Icon"))
        iconImage = icon->GetComponent<engine::Image>();
    if (engine::GameObject* halo = Object().FindChild("Face/Halo"))
        haloImage = halo->GetComponent<engine::Image>();
    shade = Object().FindChild("Shade");
    if (engine::GameObject* light = Object().FindChild("Glow"))
        glow = light->GetComponent<engine::Image>();
    if (button) {
        button->interactable = false;
        button->AddListener([this] { OnClicked(); });
    }
}

void Card::Initialize(int32_t id, engine::Vec2 position,
                      std::function<void(int32_t, Card*)> click) {
    Id = id;
    SetupPosition(position);
    onClick = std::move(click);
}

void Card::SetupPosition(engine::Vec2 position) {
    Object().SetLocalPosition(position);
}

void Card::SetInteractable(bool interactable) {
    if (!button)
        return;
    button->interactable = interactable;
    // The blocked look is set here at once rather than by the button's next update: a card
    // dealt just before a frame is drawn shows it in that frame already.
    if (button->targetGraphic)
        button->targetGraphic->SetColor(interactable ? Color::White() : kBlockedTint);
    if (iconImage)
        iconImage->SetColor(interactable ? Color::White() : kBlockedTint);
    if (shade)
        shade->SetActive(!interactable);
    // Covered again (undo): the light would hint at a card that cannot be taken.
    if (!interactable && glow) {
        glowLeft_ = 0.0f;
        hinted_ = false;
        glow->Object().SetActive(false);
    }
}

void Card::SetIcon(const engine::Sprite& sprite) {
    if (iconImage)
        iconImage->SetSprite(sprite);
    if (haloImage) {
        haloImage->SetSprite(sprite);
        haloImage->Object().SetActive(sprite.kind == engine::Sprite::Kind::Emoji);
    }
}

void Card::ShowFreed() {
    if (!glow)
        return;
    glowLeft_ = kGlowSeconds;
    glow->SetColor(Color::White());
    glow->Object().SetActive(true);
    GetRuntime().RequestFrame();
}

void Card::SetHinted(bool hinted) {
    hinted_ = hinted;
    if (!glow)
        return;
    // Held still, so it costs no frames while it shows, and softer than a freed card's first
    // flash, so the picture under it still reads.
    glowLeft_ = 0.0f;
    glow->SetColor(kHintGlow);
    glow->Object().SetActive(hinted);
    GetRuntime().RequestFrame();
}

void Card::Update() {
    if (!(glowLeft_ > 0.0f))
        return;
    glowLeft_ -= float(GetRuntime().Clock().deltaTime);
    if (!(glowLeft_ > 0.0f)) {
        glowLeft_ = 0.0f;
        // A hint lit meanwhile keeps its light.
        if (hinted_)
            glow->SetColor(kHintGlow);
        glow->Object().SetActive(hinted_);
        return;
    }
    // Eases out: bright at once, then a quick fall and a soft tail.
    const float t = glowLeft_ / kGlowSeconds;
    glow->SetColor(Color{1.0f, 1.0f, 1.0f, t * t});
    GetRuntime().RequestFrame();
}

void Card::OnClicked() {
    if (onClick)
        onClick(Id, this);
}

Card* Card::Create(engine::GameObject* parent) {
    engine::GameObject* object = parent->CreateChild("Card");
    object->SetSize({kWidth, kHeight});
    object->AddComponent<engine::Image>(engine::Sprite::Shape(BaseStyle()));

    // The face sits on the upper part of the base; the base's lower rim shows as the tile's edge.
    engine::GameObject* face = object->CreateChild("Face");
    face->SetAnchors({0, 0}, {1, 1});
    face->SetOffsets({3.0f, kEdge}, {-3.0f, -3.0f});
    auto* faceImage = face->AddComponent<engine::Image>(engine::Sprite::Shape(FaceStyle()));
    faceImage->raycastTarget = false;
    faceImage->SetColor(kBlockedTint);

    engine::GameObject* halo = face->CreateChild("Halo");
    halo->SetSize(kHaloSize);
    halo->SetLocalPosition(kHaloOffset);
    auto* haloImage = halo->AddComponent<engine::Image>(engine::Sprite{}, kHaloTint);
    haloImage->raycastTarget = false;
    // Without a picture it would draw a plain dark box.
    halo->SetActive(false);

    engine::GameObject* icon = face->CreateChild("Icon");
    icon->SetSize(kIconSize);
    auto* iconImage = icon->AddComponent<engine::Image>();
    iconImage->raycastTarget = false;
    iconImage->SetColor(kBlockedTint);

    engine::GameObject* shade = object->CreateChild("Shade");
    shade->StretchToParent();
    shade->AddComponent<engine::Image>(engine::Sprite::Shape(ShadeStyle()))->raycastTarget = false;

    engine::GameObject* light = object->CreateChild("Glow");
    light->StretchToParent();
    light->SetOffsets({-4.0f, -4.0f}, {4.0f, 4.0f});
    light->AddComponent<engine::Image>(engine::Sprite::Shape(GlowStyle()))->raycastTarget = false;
    // It fades for a while after a tap: over the board's cached picture, the board stays cached.
    light->AddComponent<engine::DrawOverLayer>();
    light->SetActive(false);

    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = faceImage;
    // The card tints its face itself (SetInteractable); the button adds only the pressed look.
    button->disabledColor = Color::White();
    button->playPressSound = false;
    button->interactable = false;
    return object->AddComponent<Card>();
}

}  // namespace game

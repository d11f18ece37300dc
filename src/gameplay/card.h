#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "gameplay/type_card.h"

namespace game {

// One picture card. The board creates it from its template, places it and listens to its taps.
class Card : public engine::Component {
public:
    static constexpr float kWidth = 100.0f;
    static constexpr float kHeight = 110.0f;
    // Cards are drawn at this scale of their layout size, in the tray and on a board whose pile
    // fits: eight tray slots then span about 1020 of the canvas's 1080 units.
    static constexpr float kShownScale = 1.26f;
    // The look of a card that something lies on.
    static constexpr engine::Color kBlockedTint{0.62f, 0.60f, 0.62f, 1.0f};

    // The index of the card's node in the level's Nodes.
    int32_t Id = 0;
    game::Type Type = game::Type::Apple;
    std::function<void(int32_t, Card*)> onClick;

    engine::GameObject* rectTransform = nullptr;
    engine::Image* image = nullptr;
    engine::Button* button = nullptr;
    engine::Image* iconImage = nullptr;
    // The picture's dark outline under the icon; it shows the same sprite.
    engine::Image* haloImage = nullptr;
    // A veil over face and icon that lowers the contrast of a blocked card.
    engine::GameObject* shade = nullptr;
    // A soft light over the card that fades out once it has been freed.
    engine::Image* glow = nullptr;
    static constexpr float kGlowSeconds = 0.4f;
    // The glow's tint while the hint booster points at the card.
    static constexpr engine::Color kHintGlow{1.0f, 1.0f, 1.0f, 0.6f};

    void Awake() override;
    void Initialize(int32_t id, engine::Vec2 position, std::function<void(int32_t, Card*)> click);
    // Local position (x, y).
    void SetupPosition(engine::Vec2 position);
    // Tappable or blocked: the button's flag, the icon's tint and the veil.
    void SetInteractable(bool interactable);
    bool Interactable() const { return button && button->interactable; }
    void SetIcon(const engine::Sprite& sprite);
    // Flashes the glow: the card has just been uncovered by a tap.
    void ShowFreed();
    // Holds the glow on while the hint booster points at this card.
    void SetHinted(bool hinted);
    bool Hinted() const { return hinted_; }
    // Bound to the button's click.
    void OnClicked();

    // A new card object under `parent`, blocked, in the game's tile look.
    static Card* Create(engine::GameObject* parent);

    void Update() override;

private:
    float glowLeft_ = 0.0f;
    bool hinted_ = false;
};

}  // namespace game

#pragma once

#include <array>
#include <functional>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "player/booster.h"

namespace game {

// The free booster of a level end: its badge flies from the popup to the booster's button.
class GiftBooster : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Image* imgBooster = nullptr;
    engine::GameObject* rectTransformNumber = nullptr;
    // Indexed by Booster.
    std::array<engine::Sprite, kBoosterCount> spriteBooster{};
    engine::Vec2 startPos{};
    engine::Vec2 endPos{};
    std::function<void()> donePopup;

    // Keeps where the badge lands and what runs after; shows the booster's picture.
    void ShowGiftBooster(Booster booster, engine::Vec2 endPosition, std::function<void()> done);
    // The flight, 1.7 s in all; the popup hides itself when its panel has shrunk away.
    void ShowPopup();
};

}  // namespace game

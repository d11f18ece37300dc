#pragma once

#include <array>
#include <functional>

#include "engine/core/object.h"

namespace game {

// The gift of a new day: one remove, one undo and one shuffle booster.
class DailyGift : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    // The three boosters it gives, remove, undo and shuffle, where their flights start.
    std::array<engine::GameObject*, 3> boosters{};
    std::function<void()> OnButtonClaim;

    void ShowPopup();
    void ButtonClaim();
};

}  // namespace game

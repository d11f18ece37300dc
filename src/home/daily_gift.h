#pragma once

#include <functional>

#include "engine/core/object.h"

namespace game {

// The gift of a new day: one remove, one undo and one shuffle booster.
class DailyGift : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    std::function<void()> OnButtonClaim;

    void ShowPopup();
    void ButtonClaim();
};

}  // namespace game

#pragma once

#include <functional>

#include "engine/core/object.h"

namespace game {

// The one offer of a lost attempt: watch a video to put the tray back on the board.
class Revive : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    std::function<void()> onButtonRevive;
    std::function<void()> onButtonX;

    void ShowPopup();
    void ButtonRevive();
    void ButtonX();
};

}  // namespace game

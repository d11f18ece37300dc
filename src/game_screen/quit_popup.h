#pragma once

#include <functional>

#include "engine/core/object.h"

namespace game {

// Asks before a level is left half played.
class QuitPopup : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    std::function<void()> onButtonQuitGame;
    std::function<void()> onButtonExit;

    void ShowPopup();
    void ButtonYes();
    void ButtonNo();
};

}  // namespace game

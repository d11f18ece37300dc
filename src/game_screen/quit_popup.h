#pragma once

#include <functional>

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

// Asks before a level is left half played.
class QuitPopup : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    // What the answer costs, in words.
    engine::Text* hint = nullptr;
    std::function<void()> onButtonQuitGame;
    std::function<void()> onButtonExit;

    void ShowPopup();
    void ButtonYes();
    void ButtonNo();
};

}  // namespace game

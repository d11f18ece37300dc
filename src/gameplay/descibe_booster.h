#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace game {

// The tutorial's description of the booster a tutorial level introduces.
class DescibeBooster : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Text* textDescibe = nullptr;
    // The described booster's picture, one per tutorial level, as its button shows it.
    engine::Image* imgBooster = nullptr;
    std::array<engine::Sprite, 4> spriteBooster{};
    std::vector<std::string> descibe{
        "Tap Remove to send three cards from the tray back to the board.",
        "Tap Undo to take back the card you placed last.",
        "Tap Shuffle to mix up the pictures on the board.",
        "Tap Slot to give the tray an eighth place for this level."};
    std::function<void()> onButtonExit;

    // Shows the text and picture of a tutorial level; levels without one show no text.
    void ChangeContentDescibeBooster(int levelTutorial);
    void ShowPopup();
    void ButtonExit();
};

}  // namespace game

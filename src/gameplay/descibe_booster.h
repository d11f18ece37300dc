#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

// The tutorial's description of the booster a tutorial level introduces.
class DescibeBooster : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Text* textDescibe = nullptr;
    std::vector<std::string> descibe{
        "Tap Remove to send three cards from the tray back to the board.",
        "Tap Undo to take back the card you placed last.",
        "Tap Shuffle to mix up the pictures on the board.",
        "Tap Slot to give the tray an eighth place for this level."};
    std::function<void()> onButtonExit;

    // Shows the text of a tutorial level; levels without one show nothing.
    void ChangeContentDescibeBooster(int levelTutorial);
    void ShowPopup();
    void ButtonExit();
};

}  // namespace game

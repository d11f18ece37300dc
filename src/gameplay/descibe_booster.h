#pragma once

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
    // The described booster's picture, as its button shows it.
    engine::Image* imgBooster = nullptr;
    // The text of each tutorial level, from the lessons of the booster table.
    std::vector<std::string> descibe = Lessons();
    std::function<void()> onButtonExit;

    // Shows the text and picture of a tutorial level; levels without one show no text.
    void ChangeContentDescibeBooster(int levelTutorial);
    void ShowPopup();
    void ButtonExit();

    static std::vector<std::string> Lessons();
};

}  // namespace game

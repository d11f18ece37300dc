#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/toggle.h"

namespace game {

// The five-star rating prompt.
class RateUs : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    std::vector<engine::Toggle*> starToggles;
    std::function<void()> onButtonExit;
    std::function<void(int)> onButtonYes;
    int star = 0;

    // Makes a tap on each star toggle choose that many stars.
    void BindStars();
    void ShowPopup();
    // Chooses `index` stars: toggles below index on, the rest off.
    void OnClickStar(int index);
    void ButtonYes();
    void ButtonExit();

private:
    bool settingStars_ = false;
};

}  // namespace game

#pragma once

#include <array>
#include <functional>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_kit/style.h"

namespace game {

// One entry of the level map: the adventure level index and its stars, -1 when locked.
struct ItemMapInfo {
    int idMap = 0;
    int numberStar = -1;
};

// A numbered level button of the map.
class ItemsButton : public engine::Component {
public:
    int Id = 0;
    engine::GameObject* rect = nullptr;
    engine::GameObject* lockMap = nullptr;
    engine::Text* txtNumberMap = nullptr;
    std::array<engine::Image*, 3> stars{};
    engine::Sprite starLight;
    // The look of a star not won; a reused button starts from it again.
    engine::Sprite starDark;
    engine::Color starDarkColor = ui_kit::kUnlitStar;
    engine::GameObject* starArea = nullptr;
    engine::Button* button = nullptr;
    engine::Sprite spriteCurrentLevel;
    engine::Sprite spriteNormal;
    // The look of a locked level; the normal look when left empty.
    engine::Sprite spriteLocked;
    engine::Image* BG = nullptr;
    std::function<void()> OnItemClicked;

    // Fills the button for an entry and places it in `parent`. Our pool hands buttons out in
    // layout units already, so the canvas scale needs no compensation here.
    void SetItemInfo(const ItemMapInfo& item, int id, engine::GameObject* parent, float scale);
    void ChangeBGCurrentLevel();
    void ClickedItem();
    bool IsLocked() const { return lockMap && lockMap->ActiveSelf(); }
    // How many star pictures show a won star.
    int LitStars() const;
};

}  // namespace game

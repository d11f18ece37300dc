#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/ui/button.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/text.h"
#include "home/items_button.h"

namespace game {

// The level map popup: one numbered button per adventure level, in pages of a grid.
class LevelSelect : public engine::Component {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 5;
    static constexpr int kPerPage = kColumns * kRows;

    engine::GameObject* frame = nullptr;
    engine::Text* totalStars = nullptr;
    engine::GameObject* itemMapContent = nullptr;
    // Hands out the buttons, built from the button template.
    engine::ObjectPool* itemMapTemplate = nullptr;
    engine::PageScroll* pages = nullptr;
    // The "2 / 5" indicator and the page arrows, kept in step with the current page.
    engine::Text* pageText = nullptr;
    engine::Button* buttonPrevious = nullptr;
    engine::Button* buttonNext = nullptr;
    // Size of one grid cell in the content's units.
    engine::Vec2 cellSize{220, 250};
    // Pages either side of those in view (and of the page being slid to) whose buttons stay
    // active; the others wait inactive, so a frame draws and updates what can come into view,
    // however many levels the map holds. Negative keeps every page active.
    int pagesAround = 1;
    std::function<void()> onButtonExit;
    std::vector<ItemMapInfo> lstMap;
    std::function<void(int)> OnItemClicked;
    float canvasScale = 1.0f;
    int highestLevel = 0;

    // Keeps the values and builds the buttons.
    void Initialized(float scale, int highest, std::vector<ItemMapInfo> entries,
                     std::function<void(int)> onItemClicked);
    // Hands the buttons of an earlier opening back, then makes one per entry.
    void SetItemsMap();
    void SetTotalStarsOnMap(int number, int total);
    void ShowPopup();
    void ButtonExit();
    // Shows `page` in the indicator; an arrow with no page behind it goes dim.
    void ShowPage(int page);
    // Every button of this opening, active or waiting off-screen.
    const std::vector<ItemsButton*>& Buttons() const { return buttons_; }

    // Keeps the active pages in step with the scroll.
    void Update() override;

private:
    void Place(engine::GameObject& button, int index) const;
    // Activates the buttons of the pages near the view and the current page, and only those.
    void ActivateNearPages();
    std::vector<ItemsButton*> buttons_;
    // The pages whose buttons are active now.
    int firstActive_ = 0;
    int lastActive_ = -1;
};

}  // namespace game

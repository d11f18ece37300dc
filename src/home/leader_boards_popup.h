#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/ui/sprite.h"
#include "home/items_top_player.h"

namespace game {

// The ranked runs of this device, best first, with medals for the first three.
class LeaderBoardsPopup : public engine::Component {
public:
    static constexpr int kMaxTop = 100;

    engine::GameObject* frame = nullptr;
    // Hands out the rows, built from the row template.
    engine::ObjectPool* userTemplate = nullptr;
    // Where the rows are laid out, top down.
    engine::GameObject* listContent = nullptr;
    // Shown instead of the list while nobody is on the board.
    engine::GameObject* emptyState = nullptr;
    float rowHeight = 150.0f;
    // Room the panel keeps around its rows, and between it and the page's top and bottom.
    float framePadding = 60.0f;
    float frameTop = 230.0f;
    float frameBottom = 40.0f;
    std::array<engine::Sprite, 3> spriteTop{};
    std::function<void()> onButtonGift;
    std::function<void()> onButtonExit;
    int maxTop = kMaxTop;
    std::vector<ItemUser> lstUser;

    // Keeps the list; never more rows than the list holds, nor than 100.
    void OnInit(std::vector<ItemUser> users);
    // Hands earlier rows back and fills one row per shown player.
    void SetInfoItemsTopUsers();
    // Sizes the panel to its rows, never taller than the page; the empty board gets it all.
    void FitFrame();
    void Update() override { FitFrame(); }
    void ShowPopup();
    void ButtonExit();
    void ButtonGift();
    const std::vector<ItemsTopPlayer*>& Rows() const { return rows_; }

private:
    std::vector<ItemsTopPlayer*> rows_;
};

}  // namespace game

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "home/items_top_player.h"

namespace game {

// The leaderboard, best first, with medals for the first three: the world board when a server
// is configured and answers, else the ranked runs of this device; a line under the title says
// which.
class LeaderBoardsPopup : public engine::Component {
public:
    static constexpr int kMaxTop = 100;
    // The world board's two boards, as the switch offers them.
    static constexpr int kAllTime = 0;
    static constexpr int kThisWeek = 1;

    enum class Showing { Local, Loading, World };

    engine::GameObject* frame = nullptr;
    // Hands out the rows, built from the row template.
    engine::ObjectPool* userTemplate = nullptr;
    // Where the rows are laid out, top down.
    engine::GameObject* listContent = nullptr;
    // Shown instead of the list while nobody is on the board.
    engine::GameObject* emptyState = nullptr;
    // Shown instead of the list while the world board is on its way; its icon turns.
    engine::GameObject* loadingState = nullptr;
    engine::GameObject* loadingIcon = nullptr;
    // The small line saying which board this is.
    engine::GameObject* lineArea = nullptr;
    engine::Text* boardLine = nullptr;
    // All time or this week, for the world board; each half's highlight and label.
    engine::GameObject* boardSwitch = nullptr;
    std::array<engine::GameObject*, 2> switchHighlights{};
    std::array<engine::Text*, 2> switchLabels{};
    engine::Color switchOn = engine::Color::Hex(0xffffff);
    engine::Color switchOff = engine::Color::Hex(0x8a7c9b);
    float rowHeight = 150.0f;
    // Room between the top rows and the player's own row below them.
    float ownRowGap = 40.0f;
    // The scrolled list of top rows inside the panel, the room it keeps from the panel's edges,
    // and where the player's own row stays below it, in view however far the list is scrolled.
    engine::GameObject* listView = nullptr;
    float listSide = 24.0f;
    float listInset = 30.0f;
    engine::GameObject* ownArea = nullptr;
    // Room the panel keeps around its rows, and between it and the page's top and bottom.
    float framePadding = 60.0f;
    float frameTop = 230.0f;
    float frameBottom = 40.0f;
    // Where the line and the switch sit below the page's top, and where the panel starts then.
    float lineTop = 215.0f;
    float switchTop = 215.0f;
    float switchHeight = 96.0f;
    float lineHeight = 56.0f;
    float lineGap = 14.0f;
    std::array<engine::Sprite, 3> spriteTop{};
    std::function<void()> onButtonGift;
    std::function<void()> onButtonExit;
    // The switch chose a board: kAllTime or kThisWeek.
    std::function<void(int)> onBoardChosen;
    int maxTop = kMaxTop;
    std::vector<ItemUser> lstUser;
    // The player's own entry when it is not among the top rows.
    std::optional<ItemUser> ownRow;

    // Keeps the list; never more rows than the list holds, nor than 100.
    void OnInit(std::vector<ItemUser> users);
    // Hands earlier rows back and fills one row per shown player, then the player's own row.
    void SetInfoItemsTopUsers();
    // This device's runs, with the line saying so.
    void ShowLocal(std::vector<ItemUser> users, const std::string& line);
    // The world board `chosen` is on its way.
    void ShowLoading(int chosen, const std::string& line);
    // The world board `chosen`: its top rows, and the player's own when it is not among them.
    void ShowWorld(int chosen, std::vector<ItemUser> top, std::optional<ItemUser> own,
                   const std::string& line);
    Showing Current() const { return showing_; }
    // Sizes the panel to its rows, never taller than the page; the empty board gets it all.
    void FitFrame();
    void Update() override;
    void ShowPopup();
    void ButtonExit();
    void ButtonGift();
    // A half of the switch was pressed.
    void ButtonBoard(int which);
    const std::vector<ItemsTopPlayer*>& Rows() const { return rows_; }

private:
    // The line, the switch and the panel's top for what is shown.
    void LayOutHead(bool world, int chosen, const std::string& line);

    std::vector<ItemsTopPlayer*> rows_;
    Showing showing_ = Showing::Local;
    float turn_ = 0;
};

}  // namespace game

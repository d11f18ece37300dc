#include "gameplay/game_controller.h"
#include "rules/boosters.h"

namespace game {

void GameController::SetPositionRemoveCard(float posMapX, float posY) {
    const float w = widthCard;
    std::vector<engine::Vec2>& slots = model.returnPosition;
    if (slots.size() < 6)
        slots.resize(6);
    if (model.Mode == GameMode::Rank) {
        slots[0].x = posMapX - w;
        slots[1].x = posMapX;
        slots[2].x = posMapX + w;
    } else {
        const float b = 1.5f * w;
        const float xs[6] = {posMapX - b - w, posMapX - b, posMapX - b + w,
                             posMapX + b - w, posMapX + b, posMapX + b + w};
        for (size_t i = 0; i < 6; ++i)
            slots[i].x = xs[i];
    }
    for (engine::Vec2& slot : slots)
        slot.y = posY;
}

void GameController::ToolRemove() {
    isUndo = false;
    if (listCardOnTheTray.empty())
        return;
    const int first = rules::FirstReturnSlot(rules::GameMode(int(model.Mode)), indexRemove);
    const size_t n = std::min<size_t>(rules::kRemoveCount, listCardOnTheTray.size());
    for (size_t i = 0; i < n; ++i)
        cards->ToolReturnCard(listCardOnTheTray[i], model.returnPosition[size_t(first) + i]);
    listCardOnTheTray.erase(listCardOnTheTray.begin(),
                            listCardOnTheTray.begin() + std::ptrdiff_t(n));
    BackCardOnBar(0);
}

void GameController::ToolUndo() {
    if (listCardOnTheTray.empty() || !isUndo)
        return;
    if (indexUndo < 0 || size_t(indexUndo) >= listCardOnTheTray.size())
        return;
    cards->ToolUndo(listCardOnTheTray[size_t(indexUndo)]);
    listCardOnTheTray.erase(listCardOnTheTray.begin() + indexUndo);
    BackCardOnBar(indexUndo);
    isUndo = false;
}

}  // namespace game

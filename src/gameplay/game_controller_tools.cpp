#include "audio/audio_game.h"
#include "game_screen/game_view.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"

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
    int first = 0;
    if (model.Mode != GameMode::Rank) {
        first = indexRemove;
        indexRemove = indexRemove == 0 ? 3 : 0;
    }
    const size_t n = std::min<size_t>(3, listCardOnTheTray.size());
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

void GameController::UseBooster(Booster booster, std::function<void()> isUsed) {
    switch (booster) {
        case Booster::remove:
            if (listCardOnTheTray.empty()) {
                isUndo = false;
                return;
            }
            type0 += 1;
            if (isUsed)
                isUsed();
            ToolRemove();
            break;
        case Booster::undo:
            if (!listCardOnTheTray.empty() && isUndo) {
                type1 += 1;
                if (isUsed)
                    isUsed();
                ToolUndo();
            }
            break;
        case Booster::shuffle:
            type2 += 1;
            if (isUsed)
                isUsed();
            cards->Shuffle();
            break;
        case Booster::slot:
            type3 += 1;
            model.maxCardOnBar += 1;
            if (view && view->gameScene)
                view->gameScene->UnlockSlot();
            break;
    }
    if (view)
        view->OpenPopup(UIPopups::Game);
}

// The stock, the get-more offer and the booster animation are not in yet: every button applies
// its booster at once.
void GameController::ButtonRemove() {
    UseBooster(Booster::remove, nullptr);
}
void GameController::ButtonUndo() {
    UseBooster(Booster::undo, nullptr);
}
void GameController::ButtonShuffle() {
    UseBooster(Booster::shuffle, nullptr);
}
void GameController::ButtonSlot() {
    UseBooster(Booster::slot, nullptr);
}

}  // namespace game

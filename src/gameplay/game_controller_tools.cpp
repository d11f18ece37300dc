/*
 * Fills the model's return positions around posMapX, all at height posY: three in a ranked run,
 * otherwise six.
 */
#include "gameplay/game_controller.h"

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
        // With w = 10 and posMapX = 0, b is 15 and the x values run -25, -15, -5, 5, 15, 25.
        const float b = 1.5f * w;
        const float xs[6] = {posMapX - b - w, posMapX - b, posMapX - b + w,
                             posMapX + b - w, posMapX + b, posMapX + b + w};
        for (size_t i = 0; i < 6; ++i)
            slots[i].x = xs[i];
    }
    for (engine::Vec2& slot : slots)
        slot.y = posY;
}

}  // namespace game

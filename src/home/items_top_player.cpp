/*
 * Fills a leaderboard row and picks its card: the player's own look beats the medal look, which
 * beats the normal one. Filling clears the own mark, so SetMine has to follow it.
 */
#include "home/items_top_player.h"

namespace game {

void ItemsTopPlayer::SetItemDetailsInfomation(int rank, const std::string& name, int points,
                                              const engine::Sprite* medal) {
    if (imgTop) {
        imgTop->Object().SetActive(medal != nullptr);
        if (medal)
            imgTop->SetSprite(*medal);
    }
    // Kept so that SetMine(false) can return to the right card.
    medal_ = medal;
    mine_ = false;
    if (card)
        card->SetSprite(medal ? cardMedal : cardNormal);
    if (numberTop)
        numberTop->SetText(std::to_string(rank));
    if (nameUser)
        nameUser->SetText(name);
    if (point)
        point->SetText(std::to_string(points));
}

void ItemsTopPlayer::SetMine(bool mine) {
    mine_ = mine;
    if (card)
        card->SetSprite(mine ? cardMine : medal_ ? cardMedal : cardNormal);
}

}  // namespace game

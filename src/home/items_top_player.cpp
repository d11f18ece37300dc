#include "home/items_top_player.h"

namespace game {

void ItemsTopPlayer::SetItemDetailsInfomation(int rank, const std::string& name, int points,
                                              const engine::Sprite* medal) {
    if (imgTop) {
        imgTop->Object().SetActive(medal != nullptr);
        if (medal)
            imgTop->sprite = *medal;
    }
    if (card)
        card->sprite = medal ? cardMedal : cardNormal;
    if (numberTop)
        numberTop->text = std::to_string(rank);
    if (nameUser)
        nameUser->text = name;
    if (point)
        point->text = std::to_string(points);
}

}  // namespace game

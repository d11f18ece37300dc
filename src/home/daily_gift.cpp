/*
 * Picks the kinds of a day's gift by turn, shows their pictures and passes the claim to its
 * callback.
 */
#include "home/daily_gift.h"

#include <algorithm>
#include <string>

#include "ui_kit/pop_in.h"

namespace game {

std::vector<Booster> DailyGift::KindsOfGift(int turn) {
    const std::vector<Booster> giftable = BoostersWhere(&BoosterKind::dailyGift);
    const size_t n = giftable.size();
    std::vector<Booster> gift;
    // With five giftable kinds, turn 4 takes places 4, 0 and 1. Taking at most n avoids repeats,
    // and no division by zero happens when n is 0.
    for (size_t i = 0; i < std::min(kKinds, n); ++i)
        gift.push_back(giftable[(size_t(std::max(turn, 0)) + i) % n]);
    // Sorted back into table order after wrapping round.
    std::sort(gift.begin(), gift.end());
    return gift;
}

void DailyGift::SetTurn(int turn) {
    kinds = KindsOfGift(turn);
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i])
            continue;
        engine::GameObject& picture = pictures[i]->Object();
        (picture.Parent() ? *picture.Parent() : picture).SetActive(i < kinds.size());
        if (i < kinds.size())
            pictures[i]->SetSprite(engine::Sprite::Emoji(std::string(KindOf(kinds[i]).picture)));
    }
}

void DailyGift::ShowPopup() {
    PopIn(frame);
}

void DailyGift::ButtonClaim() {
    if (OnButtonClaim)
        OnButtonClaim();
}

}  // namespace game

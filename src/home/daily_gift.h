#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "player/booster.h"

namespace game {

// The gift of a new day: one booster of each of a few kinds.
class DailyGift : public engine::Component {
public:
    // How many kinds one gift gives; the kinds the gift may give take turns when there are more.
    static constexpr size_t kKinds = 3;

    engine::GameObject* frame = nullptr;
    // The pictures of the kinds it gives, where their flights start.
    std::array<engine::Image*, kKinds> pictures{};
    // The kinds it gives, in table order, one per picture.
    std::vector<Booster> kinds = KindsOfGift(0);
    std::function<void()> OnButtonClaim;

    // The kinds of the gift claimed after `turn` others: the next kKinds giftable kinds in
    // turn, so each comes as often as the others.
    static std::vector<Booster> KindsOfGift(int turn);
    // Shows the kinds of the gift of `turn`.
    void SetTurn(int turn);
    void ShowPopup();
    void ButtonClaim();
};

}  // namespace game

#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "player/booster.h"

namespace game {

// The name, description and picture of one booster, as the get-more popup shows it.
struct DetailBoosterPopup {
    Booster booster = Booster::remove;
    engine::Sprite spriteBooster;
    std::string namePopups;
    std::string describeBooster;
};

// The get-more offer: one booster for a rewarded video.
class BoostersPopups : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Image* imgBooser = nullptr;
    engine::GameObject* imgAddOne = nullptr;
    engine::Text* nameBooster = nullptr;
    engine::Text* describe = nullptr;
    Booster booster = Booster::remove;

    std::function<void(Booster)> OnButtonGetBooster;
    std::function<void()> OnButtonNo;

    // Shows the booster on offer; the add-one mark for a kind that goes to the stock.
    void Initialize(const DetailBoosterPopup& detailBoosterPopup);
    void ShowPopup();
    void ButtonGet();
    void ButtonNo();
};

}  // namespace game

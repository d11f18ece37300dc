/*
 * Fills the get-more popup from one booster's details and passes its buttons on to callbacks;
 * Initialize comes first, because ButtonGet reports the booster stored there.
 */
#include "gameplay/boosters_popups.h"

#include "ui_kit/pop_in.h"

namespace game {

void BoostersPopups::Initialize(const DetailBoosterPopup& detail) {
    booster = detail.booster;
    if (imgBooser) {
        imgBooser->SetSprite(detail.spriteBooster);
        // The native size follows the sprite, so the sprite is set first.
        imgBooser->SetNativeSize();
    }
    if (nameBooster)
        nameBooster->SetText(detail.namePopups);
    if (describe)
        describe->SetText(detail.describeBooster);
    if (imgAddOne)
        imgAddOne->SetActive(KindOf(detail.booster).stocked);
}

void BoostersPopups::ShowPopup() {
    PopIn(frame);
}

void BoostersPopups::ButtonGet() {
    if (OnButtonGetBooster)
        OnButtonGetBooster(booster);
}

void BoostersPopups::ButtonNo() {
    if (OnButtonNo)
        OnButtonNo();
}

}  // namespace game

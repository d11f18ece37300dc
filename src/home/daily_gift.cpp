#include "home/daily_gift.h"

#include "ui_kit/pop_in.h"

namespace game {

void DailyGift::ShowPopup() {
    PopIn(frame);
}

void DailyGift::ButtonClaim() {
    if (OnButtonClaim)
        OnButtonClaim();
}

}  // namespace game

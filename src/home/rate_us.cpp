/*
 * Makes a row of star toggles act as one rating, which ButtonYes hands on, 0 if no star was
 * chosen. BindStars needs starToggles filled first.
 */
#include "home/rate_us.h"

#include "ui_kit/pop_in.h"

namespace game {

void RateUs::BindStars() {
    for (size_t i = 0; i < starToggles.size(); ++i) {
        const int index = int(i) + 1;
        // The toggle's new value is ignored: tapping the third star when three are lit keeps
        // three.
        starToggles[i]->onValueChanged.AddListener([this, index](bool) { OnClickStar(index); });
    }
}

void RateUs::ShowPopup() {
    PopIn(frame);
}

void RateUs::OnClickStar(int index) {
    // Setting the toggles below raises their changes again; those are ours, not taps.
    if (settingStars_)
        return;
    settingStars_ = true;
    star = index;
    for (size_t i = 0; i < starToggles.size(); ++i)
        starToggles[i]->SetIsOn(int(i) < index);
    settingStars_ = false;
}

void RateUs::ButtonYes() {
    if (onButtonYes)
        onButtonYes(star);
}

void RateUs::ButtonExit() {
    if (onButtonExit)
        onButtonExit();
}

}  // namespace game
